// The three browser engines behind one small interface, for the tests that
// run the page in each as its visitors' browsers would:
//   chromium: the system's Chromium under playwright-core (support.mjs);
//   firefox:  Debian's firefox-esr under puppeteer-core, over WebDriver BiDi;
//   webkit:   WebKitGTK's own WebDriver (WebKitWebDriver) with its
//             MiniBrowser in automation mode, in an Xvfb of its own, under
//             selenium-webdriver.
// Each engine is a browser of its own with a fresh profile, so that tests in
// different engines, or in different copies of one, run side by side.
//
// openEngine(name) resolves to { name, openTab(), close() }. A tab has
//   goto(url), reload(): load and wait for the page's load event;
//   evaluate(fn, arg): runs `fn(arg)` in the page, resolves to its result
//     (awaited, as JSON);
//   press(key): a key typed, as a keydown event names it ("Enter");
//   click(selector): a real pointer click in the middle of the element;
//   doubleClick(selector): the same, twice quickly; null in Firefox, where
//     puppeteer's WebDriver BiDi gives no double click;
//   movePointer(x, y): the pointer moved to there, in CSS pixels;
//   errors(): the page's uncaught errors noted so far;
//   close().
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { Builder, By, Key, Origin } from 'selenium-webdriver';
import { launchBrowser, waitFor } from './support.mjs';

export const engineNames = ['chromium', 'firefox', 'webkit'];

const kViewport = { width: 800, height: 600 };

export function openEngine(name) {
  const open = { chromium: openChromium, firefox: openFirefox, webkit: openWebKit }[name];
  if (!open) throw new Error(`no engine '${name}': one of ${engineNames.join(', ')}`);
  return open();
}

// Notes the page's uncaught errors and rejections in window.pageErrors,
// for the engines whose harness does not report them.
const noteErrorsScript = `(() => {
  window.pageErrors = [];
  addEventListener('error', (event) => pageErrors.push(String(event.message)));
  addEventListener('unhandledrejection', (event) => pageErrors.push(String(event.reason)));
})();`;

// A tab of a playwright or puppeteer page, whose calls are alike; only the
// double click (null where there is none) and the closing differ.
function tabOf(page, { doubleClick, close }) {
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  return {
    goto: (url) => page.goto(url),
    reload: () => page.reload(),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    press: (key) => page.keyboard.press(key),
    click: (selector) => page.click(selector),
    doubleClick: doubleClick && ((selector) => doubleClick(page, selector)),
    movePointer: (x, y) => page.mouse.move(x, y),
    errors: () => errors,
    close,
  };
}

async function openChromium() {
  const browser = await launchBrowser();
  return {
    name: 'chromium',
    async openTab() {
      const context = await browser.newContext({ viewport: kViewport });
      return tabOf(await context.newPage(), {
        doubleClick: (page, selector) => page.dblclick(selector),
        close: () => context.close(),
      });
    },
    close: () => browser.close(),
  };
}

async function openFirefox() {
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.FIREFOX ?? '/usr/bin/firefox-esr',
    headless: true,
    defaultViewport: kViewport,
  });
  return {
    name: 'firefox',
    async openTab() {
      const page = await browser.newPage();
      return tabOf(page, { doubleClick: null, close: () => page.close() });
    },
    close: () => browser.close(),
  };
}

const seleniumKeys = {
  Enter: Key.ENTER, Escape: Key.ESCAPE, ArrowLeft: Key.ARROW_LEFT, ArrowRight: Key.ARROW_RIGHT,
  Tab: Key.TAB, ' ': Key.SPACE,
};

// A free port of 127.0.0.1 for a server that takes its port on its command
// line: the system's choice, released just before the server binds it.
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// An Xvfb of its own (it picks a free display and says which on a pipe).
async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1024x768x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    let said = '';
    xvfb.on('error', reject);
    xvfb.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
    xvfb.stdio[3].on('data', (data) => {
      said += data;
      if (said.includes('\n')) resolve(`:${said.trim()}`);
    });
  });
  return { display, stop: () => xvfb.kill() };
}

function miniBrowserPath() {
  return process.env.MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
}

async function openWebKit() {
  const xvfb = await startXvfb();
  const port = await freePort();
  // The browser's cache and data in a folder of its own.
  const home = await mkdtemp(path.join(tmpdir(), 'ornament-webkit-'));
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: { ...process.env, DISPLAY: xvfb.display, XDG_CACHE_HOME: home, XDG_DATA_HOME: home },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const stopProcesses = () => {
    driverProcess.kill();
    xvfb.stop();
  };
  // A test that dies early leaves no driver or X server behind.
  process.once('exit', stopProcesses);
  const stopAll = async () => {
    process.off('exit', stopProcesses);
    stopProcesses();
    await rm(home, { recursive: true, force: true });
  };
  let driver;
  try {
    await waitFor('WebKitWebDriver to listen', 30,
      () => fetch(`http://127.0.0.1:${port}/status`).then((response) => response.ok, () => false));
    driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary: miniBrowserPath(), args: ['--automation'] },
    }).build();
    await driver.manage().window().setRect({ x: 0, y: 0, ...kViewport });
  } catch (error) {
    await stopAll();
    throw error;
  }
  const run = (fn, arg) => driver.executeScript(`return (${fn})(arguments[0]);`, arg);
  // WebKitGTK's driver gives no console log: the page notes its errors itself,
  // from the moment the test asks (see noteErrorsScript).
  const load = async (go) => {
    await go();
    await run(new Function(noteErrorsScript));
  };
  return {
    name: 'webkit',
    async openTab() {
      return {
        goto: (url) => load(() => driver.get(url)),
        reload: () => load(() => driver.navigate().refresh()),
        evaluate: run,
        press: (key) => driver.actions().sendKeys(seleniumKeys[key] ?? key).perform(),
        click: async (selector) => driver.findElement(By.css(selector)).click(),
        doubleClick: async (selector) =>
          driver.actions().doubleClick(await driver.findElement(By.css(selector))).perform(),
        movePointer: (x, y) => driver.actions().move({ x, y, origin: Origin.VIEWPORT }).perform(),
        errors: async () => (await run(() => window.pageErrors ?? [])),
        close: () => driver.get('about:blank'),
      };
    },
    async close() {
      await driver.quit().catch(() => {});
      await stopAll();
    },
  };
}
