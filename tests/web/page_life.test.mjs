// The page over its life, on the browser's real time: reloaded while the
// ornament is drawn and while it plays back, closed while it is drawn, hidden
// behind another tab for a whole minute, and run again after each ending.
// None of it may leave an error: no uncaught exception, no unhandled
// rejection, no console message of type error or warning. After the hidden
// minute the program carries on where it was, without making up the minute,
// and still answers its keys; every "Run again", and Enter on the ended
// screen, starts one fresh run, whose keys each act once.
//
// The hidden minute runs beside the other checks, in a tab of its own that
// this file drives over the DevTools protocol: a page under playwright stays
// "visible" whatever tab is in front, as playwright emulates focus for it.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, startServer, waitFor, watchScreen } from './support.mjs';

let server, browser;

before(async () => {
  server = await startServer();
  browser = await launchBrowser({
    args: ['--disable-gpu'],
    // A hidden tab is treated as a browser treats it: its timers slowed down.
    ignoreDefaultArgs: ['--disable-background-timer-throttling',
      '--disable-backgrounding-occluded-windows', '--disable-renderer-backgrounding'],
  });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// Runs in every page before its own scripts: notes unhandled rejections, and
// watches the program's pictures and the screen's lit pixels (watchScreen).
const watcherScript = `(() => {
  window.addEventListener('unhandledrejection', (event) =>
    console.error('unhandled rejection: ' + (event.reason?.stack ?? event.reason)));
  window.watch = { visibility: [] };
  document.addEventListener('visibilitychange', () => watch.visibility.push(document.visibilityState));
  document.addEventListener('DOMContentLoaded', () => (${watchScreen})());
})();`;

// What the program does now: 'drawing' or 'playback' (as it told the page)
// while its last 12 pictures all came in the last 3 s of the page's clock;
// else 'still'.
const screenNow = `(() => {
  const recent = watch.changes.slice(-12);
  if (ornament.state !== 'running' || recent.length < 12 || recent[0].t < performance.now() - 3000)
    return 'still';
  return { drawing: 'drawing', playback: 'playback' }[ornament.phase] ?? 'still';
})()`;

// Every console message of a page, and the problems among them.
class Problems {
  constructor(name) {
    this.name = name;
    this.messages = [];
    this.problems = [];
  }
  message(type, text) {
    this.messages.push(`${type}: ${text}`);
    if (type === 'error' || type === 'warning' || type === 'assert') this.problems.push(`${type}: ${text}`);
  }
  problem(text) {
    this.messages.push(text);
    this.problems.push(text);
  }
  assertNone(when) {
    assert.deepEqual(this.problems, [],
      `${this.name}, ${when}: problems; all its messages:\n  ${this.messages.join('\n  ')}`);
  }
}

// A playwright page of a context of its own, with its problems noted.
async function openWatchedPage(name) {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
  await context.addInitScript(watcherScript);
  const page = await context.newPage();
  const problems = new Problems(name);
  page.on('console', (message) => problems.message(message.type(), message.text()));
  page.on('pageerror', (error) => problems.problem(`page error: ${error.stack ?? error.message}`));
  page.on('crash', () => problems.problem('the page crashed'));
  page.on('dialog', (dialog) => {
    problems.problem(`a ${dialog.type()} dialog: ${dialog.message()}`);
    dialog.dismiss().catch(() => {});
  });
  return { page, problems, context };
}

const pageState = (page) => page.evaluate(() => ({
  state: window.ornament?.state, runs: window.ornament?.runs, lit: window.watch?.lit,
}));

async function waitForDrawing(what, evaluate) {
  await waitFor(`${what}: the program running`, 30,
    async () => (await evaluate('window.ornament?.state')) === 'running');
  const first = await waitFor(`${what}: dots on the screen`, 30, async () => {
    const lit = await evaluate('watch.lit');
    return lit > 100 && lit;
  });
  await waitFor(`${what}: the drawing growing`, 30, async () =>
    (await evaluate('watch.lit')) > first + 200 && (await evaluate(screenNow)) === 'drawing');
}

// Waits until the page has shown `count` more pictures, or the run ended;
// returns what the screen does then, or 'ended'.
async function afterPictures(what, evaluate, count) {
  const seen = await evaluate('watch.count');
  await waitFor(`${what}: ${count} more pictures`, 60, async () =>
    (await evaluate('watch.count')) >= seen + count || (await evaluate('ornament.state')) !== 'running');
  return (await evaluate('ornament.state')) === 'running' ? evaluate(screenNow) : 'ended';
}

describe('the page over its life', { concurrency: true }, () => {
  test('hidden behind another tab for a minute, it sleeps, then draws on and answers its keys', async () => {
    const tab = await openProtocolTab();
    const problems = tab.problems;
    try {
      await tab.send('Page.addScriptToEvaluateOnNewDocument', { source: watcherScript });
      await tab.send('Page.navigate', { url: `${server.origin}/` });
      await waitForDrawing('before hiding', tab.evaluate);
      const litBefore = await tab.evaluate('watch.lit');

      // Another tab of the same window comes to the front.
      const front = await tab.openAnotherTab();
      await waitFor('the page to be hidden', 20,
        async () => (await tab.evaluate('document.visibilityState')) === 'hidden');
      const hiddenAt = Date.now();
      // The minute itself: the page's problems are noted as they come.
      await waitFor('a minute hidden', 90, async () => Date.now() - hiddenAt >= 60000, 1000);
      assert.deepEqual(await tab.evaluate('watch.visibility'), ['hidden'],
        'the page did not stay hidden');
      problems.assertNone('while hidden');
      assert.equal(await tab.evaluate('ornament.state'), 'running');
      await tab.bringToFront();
      await front.close();
      await waitFor('the page to be shown again', 20,
        async () => (await tab.evaluate('document.visibilityState')) === 'visible');

      // Shown again, it draws on from where it was: had it made up the
      // minute, its 40 s of drawing would be over and playback shown.
      assert.equal(await afterPictures('shown again', tab.evaluate, 30), 'drawing',
        'the drawing did not go on after the hidden minute');
      const litAfter = await tab.evaluate('watch.lit');
      assert.ok(litAfter > litBefore, `lit pixels ${litBefore} before, ${litAfter} after`);
      assert.equal(await tab.evaluate('ornament.runs'), 1);

      await tab.press('Enter');
      await waitFor('playback after the hidden minute', 30,
        async () => (await tab.evaluate(screenNow)) === 'playback');
      await tab.press('Escape');
      await waitFor('the end after the hidden minute', 30,
        async () => (await tab.evaluate('ornament.state')) === 'ended');
      assert.equal(await tab.evaluate('!document.getElementById("again").hidden'), true);
      problems.assertNone('after the hidden minute');
    } finally {
      await tab.close();
    }
  });

  test('reloads and a close, while drawn and while played back, and "Run again" after each end',
    { concurrency: false }, async (t) => {
      const { page, problems, context } = await openWatchedPage('the reloaded page');
      const evaluate = (expression) => page.evaluate(expression);
      try {
        await t.test('reloaded while the ornament is drawn, it starts afresh', async () => {
          await page.goto(`${server.origin}/`);
          await waitForDrawing('first load', evaluate);
          await page.reload();
          await waitForDrawing('reloaded while drawn', evaluate);
          assert.equal((await pageState(page)).runs, 1);
          problems.assertNone('after a reload while drawn');
        });

        await t.test('reloaded while it plays back, it starts afresh with the drawing', async () => {
          await page.keyboard.press('Enter');
          await waitFor('playback', 30, async () => (await evaluate(screenNow)) === 'playback');
          await page.reload();
          await waitForDrawing('reloaded in playback', evaluate);
          assert.equal((await pageState(page)).runs, 1);
          problems.assertNone('after a reload in playback');
        });

        await t.test('"Run again" and Enter run anew each time, each key acting once', async () => {
          for (let run = 1; run <= 4; ++run) {
            if (run > 1) {
              // A key typed while nothing runs is dropped, not kept for the
              // run; so is the Enter that starts it, which would otherwise
              // start playback at once.
              await page.keyboard.press('Escape');
              await page.keyboard.press('ArrowLeft');
              if (run % 2) await page.click('#again');
              else await page.keyboard.press('Enter');
              assert.equal((await pageState(page)).runs, run);
              assert.equal(await page.isVisible('#again'), false);
            }
            await waitForDrawing(`run ${run}`, evaluate);
            await page.keyboard.press('Enter');
            await waitFor(`run ${run}: playback`, 30,
              async () => (await evaluate(screenNow)) === 'playback');
            // Heard twice, the Enter that started playback would end it too.
            assert.equal(await afterPictures(`run ${run}: after one Enter`, evaluate, 30),
              'playback', `run ${run}: one Enter press started and ended playback`);
            assert.equal((await pageState(page)).state, 'running');
            // Run by run, Esc or one Enter ends it.
            await page.keyboard.press(run % 2 ? 'Escape' : 'Enter');
            await waitFor(`run ${run}: the end`, 30,
              async () => (await pageState(page)).state === 'ended');
            await waitFor(`run ${run}: "Run again"`, 10, () => page.isVisible('#again'));
            assert.equal((await pageState(page)).runs, run);
            problems.assertNone(`after run ${run}`);
          }
        });

        await t.test('closed while the ornament is drawn', async () => {
          await page.reload();
          await waitForDrawing('before closing', evaluate);
          await page.close({ runBeforeUnload: true });
          await waitFor('the page to close', 30, () => page.isClosed());
          problems.assertNone('closed while drawn');
        });
      } finally {
        await context.close();
      }
    });
});

// A tab of the browser's own first window that no playwright session holds,
// driven over the DevTools protocol through the browser's session: its
// visibility follows the tab in front.
async function openProtocolTab() {
  const session = await browser.newBrowserCDPSession();
  const problems = new Problems('the hidden page');
  const { targetId } = await session.send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await session.send('Target.attachToTarget', { targetId, flatten: false });
  let lastId = 0;
  const waiting = new Map();
  session.on('Target.receivedMessageFromTarget', (event) => {
    if (event.sessionId !== sessionId) return;
    const message = JSON.parse(event.message);
    if (message.id !== undefined) {
      waiting.get(message.id)?.(message);
      waiting.delete(message.id);
      return;
    }
    const { method, params } = message;
    if (method === 'Runtime.consoleAPICalled') {
      const text = params.args.map((arg) => arg.value ?? arg.description ?? arg.type).join(' ');
      problems.message(params.type, text);
    } else if (method === 'Runtime.exceptionThrown') {
      const details = params.exceptionDetails;
      problems.problem(`page error: ${details.exception?.description ?? details.text}`);
    } else if (method === 'Log.entryAdded') {
      const { level, text, url } = params.entry;
      problems.message(level === 'warning' ? 'warning' : level, `${text}${url ? ` (${url})` : ''}`);
    } else if (method === 'Inspector.targetCrashed') {
      problems.problem('the page crashed');
    }
  });
  const send = (method, params = {}) => new Promise((resolve, reject) => {
    const id = ++lastId;
    waiting.set(id, (message) => (message.error
      ? reject(new Error(`${method}: ${message.error.message}`)) : resolve(message.result)));
    session.send('Target.sendMessageToTarget',
      { sessionId, message: JSON.stringify({ id, method, params }) }).catch(reject);
  });
  await Promise.all(['Runtime.enable', 'Log.enable', 'Page.enable', 'Inspector.enable']
    .map((method) => send(method)));
  await send('Emulation.setDeviceMetricsOverride',
    { width: 800, height: 600, deviceScaleFactor: 1, mobile: false });

  const evaluate = async (expression) => {
    const result = await send('Runtime.evaluate', { expression, returnByValue: true });
    // Between loads there is no document to ask.
    if (result.exceptionDetails) return undefined;
    return result.result.value;
  };
  const keys = { Enter: { code: 'Enter', keyCode: 13, text: '\r' }, Escape: { code: 'Escape', keyCode: 27 } };
  return {
    problems,
    send,
    evaluate,
    async press(key) {
      const { code, keyCode, text } = keys[key];
      const common = { key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode };
      await send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', text, ...common });
      await send('Input.dispatchKeyEvent', { type: 'keyUp', ...common });
    },
    bringToFront: () => session.send('Target.activateTarget', { targetId }),
    async openAnotherTab() {
      const other = await session.send('Target.createTarget', { url: 'about:blank' });
      await session.send('Target.activateTarget', { targetId: other.targetId });
      return { close: () => session.send('Target.closeTarget', { targetId: other.targetId }) };
    },
    async close() {
      await session.send('Target.closeTarget', { targetId }).catch(() => {});
      await session.detach().catch(() => {});
    },
  };
}
