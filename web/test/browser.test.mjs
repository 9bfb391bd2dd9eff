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
const tickMs = 1000 / 60;
const stepTo = (page, ms) => page.evaluate((t) => Module.zz.step(Math.round((t - Module.zz.clockMs()) / (1000 / 60))), ms);
async function canvasPng(page, file) {
  const data = await page.evaluate(() => document.getElementById('canvas').toDataURL('image/png'));
  writeFileSync(file, Buffer.from(data.split(',')[1], 'base64'));
  return file;
}
// The page draws into the window's pixel layout, the native screenshot into
// another one: SDL blends the two with different code, so a little more rounding.
function assertSamePicture(browserFile, nativeFile) {
  const r = compare(PNG, browserFile, nativeFile, 0.02);
  console.log(`# ${browserFile.split('/').pop()}: ${r.why}`);
  assert.ok(r.ok, `the page's picture and the native one: ${r.why}`);
}

// One player for both games: the same moves as protocol lines for the native
// one and as a mouse, fingers and a tab's visibility for the page, at the
// same ticks of the game's clock. A tap is a press, a tick, the release and
// a tick, as the protocol's `tap` has it.
class Player {
  constructor(page, cdp, seed = 7) {
    Object.assign(this, { page, cdp, lines: [`seed ${seed}`, 'start'], at: 0, fingers: 0 });
  }
  async wait(ms) {
    this.lines.push(`wait ${ms}`);
    this.at += ms;
    await stepTo(this.page, this.at);
  }
  async tap(x, y, by = 'mouse') {
    this.lines.push(`tap ${x} ${y}`);
    if (by === 'mouse') {
      await this.page.mouse.move(px(x), px(y));
      await this.page.mouse.down();
    } else {
      const id = ++this.fingers;
      await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: px(x), y: px(y), id }] });
    }
    this.at += tickMs;
    await stepTo(this.page, this.at);
    if (by === 'mouse') await this.page.mouse.up();
    else await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    this.at += tickMs;
    await stepTo(this.page, this.at);
  }
  // Headless Chromium never hides a tab: the page hears what a browser says
  // when it does. The page takes the news within a tick or two, the protocol
  // at once: `slack` says how many ticks the pictures may be apart.
  async visibility(state) {
    this.lines.push(state === 'hidden' ? 'suspend' : 'resume');
    this.slack = 3;
    await this.page.evaluate((s) => {
      if (!window.zzShow) {
        let now = 'visible';
        Object.defineProperty(document, 'visibilityState', { get: () => now, configurable: true });
        Object.defineProperty(document, 'hidden', { get: () => now === 'hidden', configurable: true });
        window.zzShow = (v) => { now = v; document.dispatchEvent(new Event('visibilitychange')); };
      }
      zzShow(s);
    }, state);
    await stepTo(this.page, this.at);
  }
  // What the native game answers to these moves and then `more`.
  native(more = [], dataDir) { return native([...this.lines, ...more], dataDir); }
  // The page's picture and the native one of this moment (or, with slack,
  // the closest of the native ones whose suspend came up to that many ticks later).
  async assertSamePicture(name) {
    const mine = await canvasPng(this.page, join(work, `${name}-page.png`));
    let best = null;
    for (let late = 0; late <= (this.slack || 0); late++) {
      const lines = [...this.lines];
      const at = lines.indexOf('suspend');
      const after = lines.findIndex((l, i) => i > at && l.startsWith('wait '));
      if (late && at >= 0 && after >= 0) {
        const ms = Math.round(late * tickMs);
        lines[after] = `wait ${Number(lines[after].slice(5)) - ms}`;
        lines.splice(at, 0, `wait ${ms}`);
      }
      const shot = join(work, `${name}-native-${late}.png`);
      native([...lines, `screenshot ${shot}`]);
      const r = compare(PNG, mine, shot, 0.02);
      if (!best || r.share < best.share) best = r;
    }
    console.log(`# ${name}: ${best.why}`);
    assert.ok(best.ok, `the page's picture and the native one: ${best.why}`);
  }
}

test('the page loads, plays with the mouse and fingers, and draws what the native game draws', async () => {
  const context = await browser.newContext(phone);
  const { page, log } = await openPage(context);
  const player = new Player(page, await context.newCDPSession(page));
  await player.wait(1000);
  const play = player.native(['tap-image assets/main_play.png']).at(-1);
  await player.tap(play.x, play.y, 'mouse');  // the mouse is the finger
  await player.wait(1500);
  // Jumps by touches: each to the nearest reachable node above the character.
  for (let jump = 0; jump < 3; jump++) {
    const scene = player.native(['dump scene']).at(-1).objects;
    const node = scene.filter((o) => o.kind === 'circle' && o.hit && o.y < 230 && o.y > 60)
      .sort((a, b) => b.y - a.y)[0];
    assert.ok(node, 'a node to jump to');
    await player.tap(node.x, node.y, 'finger');
    await player.wait(800);
  }
  const state = player.native(['dump state']).at(-1);
  assert.equal(state.screen, 'gameView');
  assert.ok(state.height > 0, 'the jumps climbed');
  await player.assertSamePicture('run');
  assert.deepEqual(log.filter((l) => /pageerror|Aborted|cannot load|cannot open/.test(l)), []);
  await context.close();
});

test('progress survives a reload: the sound switch stays off', async () => {
  const context = await browser.newContext(phone);
  let { page } = await openPage(context);
  let player = new Player(page);
  await player.wait(1000);
  const sound = player.native(['tap-image assets/btn_music.png']).at(-1);
  await player.tap(sound.x, sound.y);
  await player.wait(300);
  await page.waitForFunction(() => Module.zz.storage.syncs > 1 && !Module.zz.storage.syncing);
  const dir = join(work, 'native-data');
  player.native(['quit'], dir);
  await page.close();

  ({ page } = await openPage(context));
  assert.equal(await page.evaluate(() => Module.zz.storage.state), 'ok');
  player = new Player(page);
  await player.wait(1000);
  const mine = await canvasPng(page, join(work, 'reload-page.png'));
  player.native([`screenshot ${join(work, 'reload-native.png')}`], dir);
  assertSamePicture(mine, join(work, 'reload-native.png'));
  await context.close();
});

test('a hidden tab pauses the run and a shown one resumes it under the pause overlay', async () => {
  const context = await browser.newContext(phone);
  const { page } = await openPage(context);
  const player = new Player(page);
  await player.wait(1000);
  const play = player.native(['tap-image assets/main_play.png']).at(-1);
  await player.tap(play.x, play.y);
  await player.wait(1000);
  await player.visibility('hidden');
  await player.visibility('visible');
  await player.wait(500);
  assert.equal(player.native(['dump state']).at(-1).overlay, 'pauseView');
  await player.assertSamePicture('pause');
  await context.close();
});

test('a browser that refuses storage plays on and says progress cannot be kept', async () => {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused', 'SecurityError'); } });
  });
  const { page, log } = await openPage(context);
  const player = new Player(page);
  await player.wait(1000);
  assert.equal(await page.evaluate(() => Module.zz.storage.state), 'refused');
  assert.ok(log.some((l) => l.includes('progress cannot be kept')), log.join('\n'));
  assert.match(await page.textContent('#notice'), /Progress can't be saved this time/);
  await player.assertSamePicture('refused');
  await context.close();
});
