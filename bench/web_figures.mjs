// Start-up and frame figures of the web build in Debian's chromium (software WebGL through
// SwiftShader), against the page as quillory-server serves it on 127.0.0.1:
//
//   node bench/web_figures.mjs --dist build/web/dist --server build/debug/server/quillory-server
//        [--runs 5] [--seconds 10]
//
// - first frame: navigation to the game's first drawn frame (the page's own performance.now()
//   at Module.onFirstFrame), median of fresh profiles (cold: nothing cached) and of reloads
//   served by the service worker;
// - frame cost: the first level in the middle of its build (the ghosts pulse, so every frame
//   draws) at 540x960, pixel ratio 1, for --seconds: the frames the game drew and the CPU time
//   of every chromium process over that time, so CPU milliseconds per drawn frame (the browser
//   paces frames to 60 a second, so wall time per frame says nothing below 16.7 ms), and the
//   wall time of the module's own frame (Platform::step_frame, before the browser draws it).
// Uses tests/web's puppeteer-core (npm ci there first).
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const puppeteer = (await import(require.resolve('puppeteer-core'))).default;

function options() {
  const args = process.argv.slice(2);
  const out = { runs: '5', seconds: '10', chromium: '/usr/bin/chromium' };
  for (let i = 0; i + 1 < args.length; i += 2) out[args[i].replace(/^--/, '')] = args[i + 1];
  return out;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function startServer(server, dist, folder) {
  const child = spawn(server, ['serve', '--plain-http', '--listen', '127.0.0.1:0',
    '--database', 'sqlite:' + path.join(folder, 'q.sqlite3'), '--web-root', dist,
    '--access-log', path.join(folder, 'access.log')], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let seen = '';
    child.stdout.on('data', (chunk) => {
      seen += chunk;
      const found = /listening on (http:\/\/[0-9.]+:\d+)/.exec(seen);
      if (found) resolve({ child, base: found[1] });
    });
    child.on('exit', (code) => reject(new Error('service ended: ' + code + ' ' + seen)));
  });
}

function launch(chromium, profile) {
  return puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--ignore-gpu-blocklist', '--disable-background-timer-throttling'] });
}

const state = (page) => page.evaluate(() => window.Module.marbletonState());

async function firstFrame(page) {
  await page.waitForFunction(() => window.Module && window.Module.marbletonState &&
    window.Module.marbletonState().started && window.Module.marbletonState().frames > 1,
    { timeout: 60000, polling: 20 });
  return (await state(page)).timing;
}

// CPU seconds of a process and all its descendants, from /proc.
function treeCpuSeconds(pid) {
  const ticks = Number(execFileSync('getconf', ['CLK_TCK']).toString());
  let total = 0;
  const visit = (id) => {
    try {
      const fields = readFileSync(`/proc/${id}/stat`, 'utf8').split(') ')[1].split(' ');
      total += (Number(fields[11]) + Number(fields[12])) / ticks;
      const children = readFileSync(`/proc/${id}/task/${id}/children`, 'utf8').trim();
      if (children) children.split(' ').forEach((child) => visit(Number(child)));
    } catch (e) {
      // gone meanwhile
    }
  };
  visit(pid);
  return total;
}

async function main() {
  const opts = options();
  const folder = mkdtempSync(path.join(tmpdir(), 'marbleton-web-bench-'));
  const service = await startServer(opts.server, path.resolve(opts.dist), folder);
  try {
    const cold = [];
    const fromWorker = [];
    for (let run = 0; run < Number(opts.runs); ++run) {
      const browser = await launch(opts.chromium, path.join(folder, 'profile-' + run));
      const page = await browser.newPage();
      page.on('pageerror', (error) => console.log('page error: ' + error.message));
      await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true,
                               hasTouch: true });
      await page.goto(service.base + '/');
      cold.push((await firstFrame(page)).navigationToFirstFrame);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
                                 { timeout: 60000, polling: 20 });
      await page.reload();
      const timing = await firstFrame(page);
      if (timing.fromServiceWorker) fromWorker.push(timing.navigationToFirstFrame);
      await browser.close();
    }
    console.log(`first frame, cold: median ${median(cold).toFixed(0)} ms of ` +
                cold.map((t) => t.toFixed(0)).join(', '));
    console.log(`first frame, service worker: median ${median(fromWorker).toFixed(0)} ms of ` +
                fromWorker.map((t) => t.toFixed(0)).join(', '));

    const browser = await launch(opts.chromium, path.join(folder, 'profile-frames'));
    const page = await browser.newPage();
    await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 1 });
    await page.goto(service.base + '/');
    await firstFrame(page);
    const seconds = Number(opts.seconds);
    const moduleMs = () => page.evaluate(() => window.Module.marbletonFrameMs);
    const before = { cpu: treeCpuSeconds(browser.process().pid), frames: (await state(page)).frames,
                     ms: await moduleMs() };
    const drawn = await page.evaluate((ms) => new Promise((resolve) => {
      let frames = 0;
      const start = performance.now();
      const tick = () => {
        frames += 1;
        if (performance.now() - start < ms) requestAnimationFrame(tick);
        else resolve(frames);
      };
      requestAnimationFrame(tick);
    }), seconds * 1000);
    const after = { cpu: treeCpuSeconds(browser.process().pid), frames: (await state(page)).frames,
                    ms: await moduleMs() };
    const gameFrames = after.frames - before.frames;
    console.log(`frames at 540x960 over ${seconds} s: ${gameFrames} game frames, ${drawn} ` +
                `animation frames; chromium CPU ${((after.cpu - before.cpu) * 1000 / gameFrames)
                  .toFixed(2)} ms per frame, of which the module's own frame ` +
                `${((after.ms - before.ms) / gameFrames).toFixed(2)} ms`);
    await browser.close();
  } finally {
    service.child.kill('SIGTERM');
    rmSync(folder, { recursive: true, force: true });
  }
}

main().then(() => process.exit(0), (error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
