#!/usr/bin/perl
# key_flood.pl SEED BATCHES: random input for ornament-term's playback, one
# batch a line: "H" and the bytes in hex (for tmux send-keys -H), or "L" and
# text (for send-keys -l): random bytes, UTF-8, keys' escape sequences and
# fragments of them. None of it may end or slow down playback, so that Esc
# after the flood is what ends it: the terminal's own control characters
# (Ctrl+C, Ctrl+Z, Ctrl+\, Ctrl+S, Ctrl+Q) and Enter are left out, and the
# bytes are followed as the program's key decoder reads them so that no
# Enter (ESC O M), left arrow (a sequence ending in D) or Esc (ESC and any
# byte but '[' or 'O', or ESC at the end of a batch) forms, whatever the
# batches' order.
use strict;
use warnings;

my ($seed, $batches) = @ARGV;
srand($seed);

my %left_out = map { $_ => 1 } (0x03, 0x0a, 0x0d, 0x11, 0x13, 0x1a, 0x1c);
my $sequence = "";  # an escape sequence the decoder would be in, from its ESC

sub is_parameter { $_[0] >= 0x20 && $_[0] <= 0x3f }
sub is_final { $_[0] >= 0x40 && $_[0] <= 0x7e }

# The byte as it is sent, once made harmless where it would be.
sub follow {
  my ($b) = @_;
  $b = ord 'x' if $left_out{$b};
  if (length $sequence == 1) {
    # ESC and any other byte is Esc and that byte: a sequence is begun instead.
    $b = ord '[' unless $b == ord '[' || $b == ord 'O';
    $sequence .= chr $b;
    return $b;
  }
  if (length $sequence) {
    if (is_parameter($b) || is_final($b)) {
      $sequence .= chr $b;
      my $done = substr($sequence, 1, 2) eq "[[" ? length $sequence >= 4
               : length $sequence >= 3 && is_final($b);
      return $b unless $done;
      $b = ord 'E' if $b == ord 'D';
      $b = ord 'N' if $sequence eq "\eOM";
      $sequence = "";
      return $b;
    }
    $sequence = "";  # a control byte ends it and counts on its own
  }
  $sequence = "\e" if $b == 0x1b;
  return $b;
}

# A batch ends in no lone ESC: it would be Esc once no byte follows. It is
# made an up arrow, which playback ignores.
sub finish {
  return "" unless length $sequence == 1;
  $sequence = "";
  return "[A";
}

my @keys = ("\e[A", "\e[B", "\e[C", "\eOA", "\eOB", "\eOC", "\e[H", "\e[F", "\e[2~",
            "\e[5~", "\e[6~", "\e[15~", "\e[21~", "\eOP", "\eOS", "\e[[A", "\e[1;5C",
            "\e[<0;12;7M", "\e[?1;2c", "\e]11;rgb:0/0/0\a");
my @fragments = ("\e", "\e[", "\eO", "\e[1", "\e[1;", "\e[12;3", "\e[?", "\e[[", "\e[<");
my @text = ("ornament", "é", "€", "日本", "\x{7f}", "\t", " ", "~", "[", "O", "0123456789");

for my $n (1 .. $batches) {
  my @bytes;
  if ($n % 2) {
    # Random bytes, with now and then an escape sequence's fragment.
    for (1 .. 160) {
      my $piece = rand() < 0.05 ? $fragments[int rand @fragments] : chr int rand 256;
      push @bytes, follow(ord $_) for split //, $piece;
    }
    push @bytes, map { ord } split //, finish();
    print "H", (map { sprintf " %02x", $_ } @bytes), "\n";
  } else {
    # Keys as a terminal sends them, text, and fragments.
    my $line = chr follow(ord 'a');  # never a '-' first: tmux would take it as a flag
    while (length $line < 120) {
      my $r = rand();
      my $piece = $r < 0.4 ? $keys[int rand @keys] : $r < 0.6 ? $fragments[int rand @fragments]
                : $text[int rand @text];
      $line .= chr follow(ord $_) for split //, $piece;
    }
    $line .= finish() . "z";  # never a ';' at the end: tmux would take it as a separator
    print "L $line\n";
  }
}
