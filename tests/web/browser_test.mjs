// The web build in a real browser: Debian's chromium (headless, software WebGL) driven by
// puppeteer-core, against the page as quillory-server serves it on 127.0.0.1 beside its API.
//
//   node browser_test.mjs --dist DIR --server QUILLORY_SERVER [--chromium PATH] [--screenshots DIR]
//
// Every wait is for something the page or the game reports (its marbletonState() hook, the
// service worker's state, the server's first line), bounded; none is a fixed sleep.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const WAIT_MS = 60000;
const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const TABLET = { width: 768, height: 1024, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const DESKTOP = { width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false, hasTouch: false };
const EMAIL = 'web-player@example.com';
const PASSWORD = 'brick-by-brick-42';

function options() {
  const args = process.argv.slice(2);
  const out = { chromium: '/usr/bin/chromium' };
  for (let i = 0; i + 1 < args.length; i += 2) out[args[i].replace(/^--/, '')] = args[i + 1];
  if (!out.dist || !out.server) {
    console.error('usage: browser_test.mjs --dist DIR --server QUILLORY_SERVER [--chromium PATH]');
    process.exit(2);
  }
  return out;
}

// The service with the web root, on a port of its own choosing; resolves with its base URL
// once it says where it listens.
function startServer(server, dist, folder) {
  const child = spawn(server, [
    'serve', '--plain-http', '--listen', '127.0.0.1:0',
    '--database', 'sqlite:' + path.join(folder, 'quillory.sqlite3'),
    '--web-root', dist, '--hash-processes', '0',
    '--argon2-memory-kib', '8192', '--argon2-passes', '1',
    '--access-log', path.join(folder, 'access.log'),
  ], { stdio: ['ignore', 'pipe', 'inherit'] });
  const listening = new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error('the service did not start: ' + seen)), WAIT_MS);
    child.stdout.on('data', (chunk) => {
      seen += chunk;
      const found = /listening on (http:\/\/[0-9.]+:\d+)/.exec(seen);
      if (found) {
        clearTimeout(timer);
        resolve(found[1]);
      }
    });
    child.on('exit', (code) => reject(new Error('the service ended with ' + code + ': ' + seen)));
  });
  return { child, listening };
}

async function register(base) {
  const answer = await fetch(base + '/quillory/api/v1/auth/register', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
    body: JSON.stringify({ email: EMAIL, username: 'webplayer', display_name: 'Web Player',
                           birthdate: '', password: PASSWORD, device_id: 'browser-test',
                           device_name: 'browser test' }),
  });
  if (!answer.ok) throw new Error('registration: HTTP ' + answer.status + ' ' + await answer.text());
}

function check(condition, what) {
  if (!condition) throw new Error('failed: ' + what);
  console.log('ok: ' + what);
}

const state = (page) => page.evaluate(() =>
  window.Module && window.Module.marbletonState ? window.Module.marbletonState() : {});

// Waits until the game's state passes the test (a function source of one argument, s).
async function waitForState(page, test, what) {
  try {
    await page.waitForFunction(
      new Function('return (function () { const m = window.Module;' +
                   ' if (!m || !m.marbletonState) return false;' +
                   ' const s = m.marbletonState(); return s.started && (' + test + '); })()'),
      { timeout: WAIT_MS, polling: 50 });
  } catch (error) {
    throw new Error('waiting for ' + what + ' (' + test + '): ' + error.message +
                    '; state: ' + JSON.stringify(await state(page)));
  }
  return state(page);
}

// Where a control the game shows lies on the page (CSS pixels): all of it, and the part its
// scroll areas leave in view.
async function controlBox(page, label) {
  await page.waitForFunction((name) => window.Module.ccall('marbleton_control_rect', 'string',
    ['string'], [name]) !== 'null', { timeout: WAIT_MS, polling: 50 }, label);
  return page.evaluate((name) => {
    const r = JSON.parse(window.Module.ccall('marbleton_control_rect', 'string', ['string'], [name]));
    const d = window.Module.marbletonState().density;
    const box = document.getElementById('canvas').getBoundingClientRect();
    const css = (p) => ({ x: box.left + p.x / d, y: box.top + p.y / d, w: p.w / d, h: p.h / d });
    return { all: css(r), view: css(r.view) };
  }, label);
}

// A finger dragged up the screen, which scrolls the menu under it.
async function dragUp(page, x, y, distance) {
  const session = await page.createCDPSession();
  const at = (dy) => [{ x: x, y: y - dy, id: 1 }];
  await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
  for (let dy = 20; dy <= distance; dy += 20) {
    await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(dy) });
  }
  await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await session.detach();
}

// Taps a control, scrolling its menu until the control is in view (a bounded number of drags,
// each waited out by the control's move).
async function tapControl(page, label) {
  for (let drag = 0; drag < 8; ++drag) {
    const box = await controlBox(page, label);
    if (box.view.h >= box.all.h * 0.9) {
      await page.touchscreen.tap(box.view.x + box.view.w / 2, box.view.y + box.view.h / 2);
      return;
    }
    const viewport = page.viewport();
    await dragUp(page, viewport.width / 2, viewport.height * 0.6, viewport.height * 0.25);
    await page.waitForFunction((name, y) => {
      const r = JSON.parse(window.Module.ccall('marbleton_control_rect', 'string', ['string'], [name]));
      return r !== null && r.y / window.Module.marbletonState().density !== y;
    }, { timeout: WAIT_MS, polling: 50 }, label, box.all.y - (await page.evaluate(() =>
      document.getElementById('canvas').getBoundingClientRect().top)));
  }
  throw new Error(label + ' never came into view');
}

async function firstLevel(page) {
  return waitForState(page, 's.frames > 3 && s.level >= 1', 'the first level');
}

// A screen whose ghosts do not pulse is taken once the game has nothing more to draw (its
// fades done); one with ghosts as it is.
async function screenshot(page, dir, name, still = false) {
  if (!dir) return;
  if (still) await waitForState(page, 's.still', 'a still screen');
  await page.screenshot({ path: path.join(dir, name) });
}

// Two fingers from far apart to close together: the camera moves back.
async function pinchIn(page) {
  const session = await page.createCDPSession();
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height * 0.45 };
  });
  const points = (spread) => [
    { x: box.x - spread, y: box.y, id: 1 }, { x: box.x + spread, y: box.y, id: 2 }];
  await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points(140) });
  for (let spread = 130; spread >= 40; spread -= 10) {
    await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: points(spread) });
  }
  await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await session.detach();
}

async function main() {
  const opts = options();
  const folder = mkdtempSync(path.join(tmpdir(), 'marbleton-web-'));
  if (opts.screenshots) mkdirSync(opts.screenshots, { recursive: true });
  const service = startServer(opts.server, path.resolve(opts.dist), folder);
  let browser = null;
  try {
    const base = await service.listening;
    await register(base);
    browser = await puppeteer.launch({
      executablePath: opts.chromium,
      headless: true,
      userDataDir: path.join(folder, 'profile'),
      args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
             '--ignore-gpu-blocklist', '--no-first-run', '--disable-background-timer-throttling',
             '--disable-renderer-backgrounding'],
    });
    const page = await browser.newPage();
    page.on('console', (message) => console.log('page: ' + message.text()));
    page.on('pageerror', (error) => console.log('page error: ' + error.message));
    await page.setViewport(PHONE);

    // Loads and reaches the first level, drawn at the phone's pixel ratio.
    await page.goto(base + '/', { waitUntil: 'load' });
    let s = await firstLevel(page);
    check(s.level === 1 && s.viewport[0] === 780 && s.viewport[1] === 1688,
          'the first level at 780x1688 drawable pixels on a 390x844 phone at 2x');
    await screenshot(page, opts.screenshots, 'web_level01_390x844.png');

    // A touch tap in the build area places a brick.
    const placedBefore = s.placed;
    const canvasBox = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height };
    });
    await page.touchscreen.tap(canvasBox.x + canvasBox.w * 0.5, canvasBox.y + canvasBox.h * 0.45);
    s = await waitForState(page, 's.placed === ' + (placedBefore + 1), 'a brick placed by a tap');
    check(s.placed === placedBefore + 1, 'a touch tap places a brick');

    // A pinch zooms the build camera out.
    await pinchIn(page);
    s = await waitForState(page, 's.build_zoom > 1.01', 'the pinch zoom');
    check(s.build_zoom > 1.01, 'a two-finger pinch zooms');

    // The Email field opens the on-screen keyboard: the page's text element takes the focus
    // and what is typed arrives in the field; the Password field gets a password element.
    await tapControl(page, 'Account');
    await tapControl(page, 'Email');
    s = await waitForState(page, "s.keyboardFocused && s.keyboardType === 'text'",
                           'the keyboard element focused');
    check(s.keyboardFocused, 'the keyboard element has the focus when the Email field is tapped');
    await page.keyboard.type(EMAIL);
    s = await waitForState(page, "s.focused_text === '" + EMAIL + "'", 'the typed e-mail');
    check(s.focused_text === EMAIL, 'typed text arrives in the Email field');
    // A browser's autofill fills the password element too, while the Email field has the
    // focus: that password must not arrive in the Email field. What is typed next comes after
    // anything the autofill would have sent.
    await page.evaluate(() => {
      const secret = document.querySelector('#marbleton-keyboard input[type=password]');
      secret.value = ' autofilled-secret';
      secret.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await page.keyboard.type('x');
    s = await waitForState(page, "s.focused_text.endsWith('x')", 'the text typed after autofill');
    check(s.focused_text === EMAIL + 'x', 'an autofilled password stays out of the Email field');
    await page.keyboard.press('Backspace');
    s = await waitForState(page, "s.focused_text === '" + EMAIL + "'", 'the e-mail again');
    await tapControl(page, 'Password');
    s = await waitForState(page, "s.keyboardFocused && s.keyboardType === 'password'",
                           'the password element focused');
    check(s.focused_masked, 'the Password field types into a password element');
    await page.keyboard.type(PASSWORD);
    await waitForState(page, 's.focused_length === ' + PASSWORD.length, 'the typed password');
    await screenshot(page, opts.screenshots, 'web_account_390x844.png');

    // Sign-in against the local service, kept across a reload by the web vault.
    await tapControl(page, 'Sign In');
    s = await waitForState(page, '!s.text_focus && !s.keyboardFocused', 'the keyboard closed');
    check(await page.evaluate(() => document.activeElement.id === 'canvas'),
          'the keyboard element gives the focus back when the field loses it');
    s = await waitForState(page, 's.signed_in && !s.busy', 'the sign-in');
    check(s.signed_in && s.email === EMAIL, 'signed in against the local service');
    await page.evaluate(() => window.Module.marbletonVault.settled());
    await page.reload({ waitUntil: 'load' });
    s = await firstLevel(page);
    check(s.signed_in && s.email === EMAIL, 'the sign-in survives a page reload');

    // A finished level is saved (the save file written when it completes); a reload made as
    // soon as the game shows it finished still finds it finished.
    await waitForState(page, '!s.busy', 'the library sync');
    s = await state(page);
    for (let tap = 0; tap < 40 && !s.level_completed; ++tap) {
      await page.touchscreen.tap(canvasBox.x + canvasBox.w * 0.5, canvasBox.y + canvasBox.h * 0.45);
      s = await waitForState(page, 's.placed > ' + s.placed + ' || s.level_completed',
                             'the next brick placed');
    }
    check(s.level_completed, 'the first level finished by taps');
    const highest = s.highest_level;
    await page.reload({ waitUntil: 'load' });
    s = await firstLevel(page);
    check(s.level_completed && s.highest_level === highest,
          'the level saved right before a reload is kept');

    // Screenshots at a tablet and a desktop size.
    for (const [viewport, name] of [[TABLET, 'web_level01_complete_768x1024.png'],
                                    [DESKTOP, 'web_level01_complete_1280x720.png']]) {
      await page.setViewport(viewport);
      await waitForState(page, 's.viewport[0] === ' + viewport.width * viewport.deviceScaleFactor,
                         'the game at ' + viewport.width + 'x' + viewport.height);
      await screenshot(page, opts.screenshots, name, true);
    }

    // Offline: the service is gone, and the service worker starts the game from its cache.
    await page.setViewport(PHONE);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null &&
                               navigator.serviceWorker.controller.state === 'activated',
                               { timeout: WAIT_MS, polling: 50 });
    service.child.kill('SIGTERM');
    await new Promise((resolve) => service.child.once('exit', resolve));
    await page.reload({ waitUntil: 'load' });
    s = await firstLevel(page);
    check(s.timing.fromServiceWorker, 'the game starts offline from the service worker');
    console.log('first frame after ' + Math.round(s.timing.navigationToFirstFrame) +
                ' ms from the service worker');
  } finally {
    if (browser) await browser.close();
    if (service.child.exitCode === null) service.child.kill('SIGTERM');
    rmSync(folder, { recursive: true, force: true });
  }
}

main().then(() => process.exit(0), (error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
