// The recorder's whole command line from arbitrary arguments: keys, stops,
// scales, output paths, options given twice, bytes of every kind. Parsing
// only: nothing is written. A refusal is one line with no raw control
// character; a command line accepted once is accepted again with the same
// meaning, and so is the same meaning spelt out anew.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "apps/RecordCommandLine.h"
#include "base/PrintableText.h"

namespace {

using namespace ornament;

void require(bool holds) {
  if (!holds) std::abort();
}

bool sameMoment(const RunMoment& a, const RunMoment& b) {
  return a.kind == b.kind && a.value == b.value;
}

bool sameMeaning(const RecordOptions& a, const RecordOptions& b) {
  if (a.keys.size() != b.keys.size()) return false;
  for (std::size_t i = 0; i < a.keys.size(); ++i)
    if (!sameMoment(a.keys[i].when, b.keys[i].when) || a.keys[i].key != b.keys[i].key) return false;
  return sameMoment(a.stop, b.stop) && a.outputs == b.outputs && a.scale == b.scale &&
         a.aspect == b.aspect;
}

std::string momentText(const RunMoment& when) {
  if (when.kind == RunMoment::Kind::Poll) return "#" + std::to_string(when.value);
  char text[64];
  std::snprintf(text, sizeof text, "%.12Lfs", (long double)when.value / kTicksPerSecond);
  return text;
}

std::string keyName(const KeyCode& key) {
  const std::pair<const char*, KeyCode> named[] = {{"enter", keys::kEnter}, {"esc", keys::kEscape},
                                                   {"left", keys::kLeft},   {"right", keys::kRight},
                                                   {"up", keys::kUp},       {"down", keys::kDown}};
  for (const auto& [name, code] : named)
    if (key == code) return name;
  require(key.size() == 1);
  return key;
}

// The options spelt out afresh, one way each.
std::vector<std::string> spelt(const RecordOptions& options, CommandLineRequest request) {
  std::vector<std::string> args;
  for (const ScheduledKey& key : options.keys)
    args.insert(args.end(), {"--key", momentText(key.when) + ":" + keyName(key.key)});
  args.insert(args.end(), {"--until", momentText(options.stop)});
  for (const OutputDescription& output : outputTable())
    if (const auto& path = options.output(output.id))
      args.insert(args.end(), {std::string(output.option), *path});
  if (options.scale) args.insert(args.end(), {"--scale", std::to_string(*options.scale)});
  if (options.aspect) args.push_back("--aspect");
  if (request == CommandLineRequest::Help) args.push_back("--help");
  if (request == CommandLineRequest::Version) args.push_back("--version");
  return args;
}

// The arguments read as the recorder reads them, and what they asked for.
struct Reading {
  RecordOptions options;
  Result<CommandLineRequest> answer = Failure{"not read"};
};

Reading read(const std::vector<std::string>& args) {
  Reading reading;
  reading.answer = readCommandLine(recordCommandLine(reading.options), args);
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The arguments, separated by NUL bytes, as the kernel hands them over.
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size && args.size() <= 64; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += char(data[i]);
  }
  const Reading first = read(args);
  if (!first.answer) {
    const std::string& refusal = first.answer.error();
    require(!refusal.empty());
    for (unsigned char c : refusal) require(c >= 0x20 && c != 0x7F);
    require(refusal == printable(refusal));
    require(!read(args).answer);
    return 0;
  }
  const CommandLineRequest request = *first.answer;
  for (const Reading& again : {read(args), read(spelt(first.options, request))}) {
    require(again.answer.ok());
    require(*again.answer == request);
    require(sameMeaning(first.options, again.options));
  }
  return 0;
}
