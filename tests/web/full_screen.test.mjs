// Full screen is offered only where the browser gives it to a page. In
// Chromium as it is, with only the prefixed form that older Safari has, and
// with neither, as Safari on an iPhone: there the button is gone, and
// Alt+Enter and a double click do nothing and break nothing.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { sharedForFile, waitFor } from './support.mjs';

const shared = sharedForFile();

// Run before the page's scripts: takes away the standard form of full
// screen, and with `prefixedToo` the prefixed one as well.
function takeAwayFullScreen(prefixedToo) {
  const names = [[Document.prototype, ['fullscreenEnabled', 'fullscreenElement', 'exitFullscreen']],
    [Element.prototype, ['requestFullscreen']]];
  if (prefixedToo) {
    names.push([Document.prototype, ['webkitFullscreenEnabled', 'webkitFullscreenElement',
      'webkitExitFullscreen', 'webkitIsFullScreen', 'webkitFullScreenKeyboardInputAllowed']],
    [Element.prototype, ['webkitRequestFullscreen', 'webkitRequestFullScreen']]);
  }
  for (const [prototype, list] of names) for (const name of list) delete prototype[name];
}

const browsers = [
  { name: 'with full screen', takeAway: null, offered: true },
  { name: 'with only the prefixed full screen of older Safari', takeAway: false, offered: true },
  { name: 'without full screen, as Safari on an iPhone', takeAway: true, offered: false },
];

for (const { name, takeAway, offered } of browsers) {
  test(`a browser ${name}: the Full screen button is ${offered ? 'offered and works' : 'not there'}`,
    async () => {
      const context = await shared.browser.newContext({ viewport: { width: 800, height: 600 } });
      try {
        if (takeAway !== null) await context.addInitScript(takeAwayFullScreen, takeAway);
        const page = await context.newPage();
        const errors = [];
        page.on('pageerror', (error) => errors.push(error.message));
        await page.goto(`${shared.server.origin}/`);
        await waitFor('the program to run', 30, () => page.evaluate(() => ornament.state === 'running'));
        const fullScreen = () => page.evaluate(
          () => (document.fullscreenElement ?? document.webkitFullscreenElement ?? null) !== null);

        await page.mouse.move(300, 300);
        await page.mouse.move(310, 320);
        assert.equal(await page.isVisible('#full'), offered);
        if (offered) {
          await page.click('#full');
          await waitFor('full screen', 30, fullScreen);
          await page.click('#full');
          await waitFor('the end of full screen', 30, async () => !(await fullScreen()));
        } else {
          const box = await page.locator('#screen').boundingBox();
          await page.keyboard.press('Alt+Enter');
          await page.mouse.dblclick(box.x + box.width / 2, box.y + box.height / 2);
          // Not shown, and so out of the way of Tab too.
          assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('full')).display),
            'none');
          assert.equal(await fullScreen(), false);
        }
        assert.deepEqual(errors, []);
        assert.equal(await page.evaluate(() => `${ornament.state} ${ornament.phase}`), 'running drawing',
          'full screen reached the program');
      } finally {
        await context.close();
      }
    });
}
