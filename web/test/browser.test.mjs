// The page in Debian's Chromium, driven by playwright-core over 127.0.0.1:
// it loads, plays with a mouse and with fingers, keeps progress over a
// reload, pauses behind a hidden tab, and draws what the native headless
// game draws at the same moment of the same seed.
//   ZZ_WEB_DIR (build-web), ZZ_NATIVE_BIN (build/zubzubs), ZZ_NODE_MODULES,
//   CHROMIUM (default: chromium on PATH)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve } from '../serve.mjs';
import { compare } from './png_close.mjs';

const webDir = process.env.ZZ_WEB_DIR || 'build-web';
const nativeBin = process.env.ZZ_NATIVE_BIN || 'build/zubzubs';
const require = createRequire(join(process.env.ZZ_NODE_MODULES || 'node_modules', 'x'));
const { chromium } = require('playwright-core');
const { PNG } = require('pngjs');

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome'])
    try { return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim(); } catch {}
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

let server, url, browser, work;
before(async () => {
  ({ server, url } = await serve(webDir, 0));
  work = mkdtempSync(join(tmpdir(), 'zubzubs-browser-'));
  // The flags keep a headless Chromium off the network it does not have.
  browser = await chromium.launch({ executablePath: findChromium(), args: ['--disable-gpu', '--disable-quic',
    '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'] });
});
after(async () => {
  await browser?.close();
  server?.close();
  if (work && !process.env.ZZ_KEEP) rmSync(work, { recursive: true, force: true });
});

// The native headless game on a script; its answers, one object a line.
function native(lines, dataDir) {
  const args = ['--headless'];
  if (dataDir) args.push('--data-dir', dataDir);
  const out = execFileSync(nativeBin, args, { input: lines.join('\n') + '\n', stdio: ['pipe', 'pipe', 'ignore'] });
  return out.toString().trim().split('\n').map((l) => JSON.parse(l));
}

// A page whose canvas is the desktop's 640x960 screen (SDL's own renderer
// draws a window's points, not its pixels, so one pixel a point), on a
// clock that moves only when stepped. Content units are two pixels.
async function openPage(context, query = '') {
  const page = await context.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  await page.goto(`${url}?manual&renderer=software&seed=7${query}`);
  await page.evaluate(() => Module.zz.ready);
  return { page, log };
}
const phone = { viewport: { width: 640, height: 960 }, deviceScaleFactor: 1, hasTouch: true };
const px = (u) => u * 2;
const step = (page, ms) => page.evaluate((n) => Module.zz.step(n), Math.round((ms * 60) / 1000));
async function canvasPng(page, file) {
  const data = await page.evaluate(() => document.getElementById('canvas').toDataURL('image/png'));
  writeFileSync(file, Buffer.from(data.split(',')[1], 'base64'));
  return file;
}
function assertSamePicture(browserFile, nativeFile) {
  const r = compare(PNG, browserFile, nativeFile);
  assert.ok(r.ok, `the page's picture and the native one: ${r.why}`);
}

test('the page loads, plays with the mouse and fingers, and draws what the native game draws', async () => {
  const context = await browser.newContext(phone);
  const { page, log } = await openPage(context);
  const cdp = await context.newCDPSession(page);
  const script = ['seed 7', 'start', 'wait 1000'];
  await step(page, 1000 - 1000 / 60);  // the page's first tick ran at start

  // The mouse is the finger: press and release one tick apart, as `tap` does.
  const play = native([...script, 'tap-image assets/main_play.png'])[3];
  await page.mouse.move(px(play.x), px(play.y));
  await page.mouse.down();
  await step(page, 1000 / 60);
  await page.mouse.up();
  script.push(`tap ${play.x} ${play.y}`, 'wait 1500');
  await step(page, 1500 - 1000 / 60);

  // Jumps by touches: each to the nearest reachable node above the character.
  for (let jump = 0; jump < 3; jump++) {
    const scene = native([...script, 'dump scene']).at(-1).objects;
    const node = scene.filter((o) => o.kind === 'circle' && o.hit && o.y < 230 && o.y > 60)
      .sort((a, b) => b.y - a.y)[0];
    assert.ok(node, 'a node to jump to');
    const point = [{ x: px(node.x), y: px(node.y), id: jump + 1 }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
    await step(page, 1000 / 60);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    script.push(`tap ${node.x} ${node.y}`, 'wait 800');
    await step(page, 800 - 1000 / 60);
  }
  const state = native([...script, 'dump state']).at(-1);
  assert.equal(state.screen, 'gameView');
  assert.ok(state.height > 0, 'the jumps climbed');

  const mine = await canvasPng(page, join(work, 'run-page.png'));
  native([...script, `screenshot ${join(work, 'run-native.png')}`]);
  assertSamePicture(mine, join(work, 'run-native.png'));
  assert.deepEqual(log.filter((l) => /pageerror|Aborted|cannot load/.test(l)), []);
  await context.close();
});

test('progress survives a reload: the sound switch stays off', async () => {
  const context = await browser.newContext(phone);
  let { page } = await openPage(context);
  await step(page, 1000);
  const sound = native(['start', 'wait 1000', 'tap-image assets/btn_music.png'])[2];
  await page.mouse.move(px(sound.x), px(sound.y));
  await page.mouse.down();
  await step(page, 1000 / 60);
  await page.mouse.up();
  await step(page, 300);
  await page.waitForFunction(() => Module.zz.storage.syncs > 1 && !Module.zz.storage.syncing);
  await page.close();

  ({ page } = await openPage(context));
  assert.equal(await page.evaluate(() => Module.zz.storage.state), 'ok');
  await step(page, 1000);
  const mine = await canvasPng(page, join(work, 'reload-page.png'));
  const dir = join(work, 'native-data');
  native(['start', 'wait 1000', 'tap-image assets/btn_music.png', 'wait 300', 'quit'], dir);
  native(['seed 7', 'start', 'wait 1000', `screenshot ${join(work, 'reload-native.png')}`], dir);
  assertSamePicture(mine, join(work, 'reload-native.png'));
  await context.close();
});

test('a hidden tab pauses the run and a shown one resumes it under the pause overlay', async () => {
  const context = await browser.newContext(phone);
  const { page } = await openPage(context);
  await step(page, 1000);
  const play = native(['seed 7', 'start', 'wait 1000', 'tap-image assets/main_play.png'])[3];
  await page.mouse.move(px(play.x), px(play.y));
  await page.mouse.down();
  await step(page, 1000 / 60);
  await page.mouse.up();
  await step(page, 1000);
  // Headless Chromium never hides a tab: the page hears what a browser says when it does.
  await page.evaluate(() => {
    let state = 'visible';
    Object.defineProperty(document, 'visibilityState', { get: () => state, configurable: true });
    Object.defineProperty(document, 'hidden', { get: () => state === 'hidden', configurable: true });
    window.zzShow = (s) => { state = s; document.dispatchEvent(new Event('visibilitychange')); };
  });
  await page.evaluate(() => zzShow('hidden'));
  await page.evaluate(() => zzShow('visible'));
  await step(page, 500);
  const mine = await canvasPng(page, join(work, 'pause-page.png'));
  const shot = join(work, 'pause-native.png');
  native(['seed 7', 'start', 'wait 1000', `tap ${play.x} ${play.y}`, 'wait 1000', 'suspend', 'resume', 'wait 500',
    `screenshot ${shot}`]);
  assertSamePicture(mine, shot);
  assert.equal(native(['seed 7', 'start', 'wait 1000', `tap ${play.x} ${play.y}`, 'wait 1000', 'suspend', 'resume',
    'wait 500', 'dump state']).at(-1).overlay, 'pauseView');
  await context.close();
});

test('a browser that refuses storage plays on and says progress cannot be kept', async () => {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused', 'SecurityError'); } });
  });
  const { page, log } = await openPage(context);
  await step(page, 1000);
  assert.equal(await page.evaluate(() => Module.zz.storage.state), 'refused');
  assert.ok(log.some((l) => l.includes('progress cannot be kept')), log.join('\n'));
  assert.match(await page.textContent('#notice'), /Progress can't be saved this time/);
  const mine = await canvasPng(page, join(work, 'refused-page.png'));
  native(['seed 7', 'start', 'wait 1000', `screenshot ${join(work, 'refused-native.png')}`]);
  assertSamePicture(mine, join(work, 'refused-native.png'));
  await context.close();
});
