// The web build's size and speed, reported (never asserted):
//   node bench/web/page_bench.mjs BUILD_WEB NODE_MODULES [CHROMIUM]
// - the files' sizes, plain and gzip-compressed;
// - the first download: the bytes the page fetched until its first frame;
// - the first menu frame, in ms after the page's navigation began (median of 5 loads on 127.0.0.1);
// - frames a second while the player bot plays in real time, second by second,
//   in Debian's headless Chromium, with WebGL (its software GL) and with SDL's own renderer.
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { serve } from '../../web/serve.mjs';

const [dir = 'build-web', modules = 'build-web/test-deps/node_modules', chromiumPath] = process.argv.slice(2);
const { chromium } = createRequire(join(modules, 'x'))('playwright-core');
const exe = chromiumPath || execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
const kb = (n) => `${(n / 1024 / 1024).toFixed(2)} MB`;

console.log('| file | bytes | gzip -9 |\n|---|---|---|');
for (const f of ['zubzubs.wasm', 'zubzubs.js', 'zubzubs.data', 'index.html']) {
  const bytes = readFileSync(join(dir, f));
  console.log(`| ${f} | ${kb(statSync(join(dir, f)).size)} | ${kb(gzipSync(bytes, { level: 9 }).length)} |`);
}

const { server, url } = await serve(dir, 0);
const browser = await chromium.launch({ executablePath: exe, args: ['--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'] });
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

const firstFrames = [];
let downloaded = 0;
for (let i = 0; i < 5; i++) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  let bytes = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  await page.goto(url);
  firstFrames.push(await page.evaluate(() => Module.zz.ready));
  downloaded = bytes;
  await context.close();
}
firstFrames.sort((a, b) => a - b);
console.log(`\nfirst download until the first frame: ${kb(downloaded)}`);
console.log(`first menu frame after navigation start: median ${firstFrames[2].toFixed(0)} ms ` +
            `(of ${firstFrames.map((t) => t.toFixed(0)).join(', ')})`);

for (const renderer of ['webgl', 'software']) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  await page.goto(`${url}?autoplay=60&seed=5${renderer === 'software' ? '&renderer=software' : ''}`);
  await page.evaluate(() => Module.zz.ready);
  const perSecond = [];
  let last = await page.evaluate(() => Module.zz.framesShown());
  for (let s = 0; s < 40; s++) {
    await page.waitForTimeout(1000);
    const now = await page.evaluate(() => Module.zz.framesShown());
    perSecond.push(now - last);
    last = now;
  }
  const sorted = [...perSecond].sort((a, b) => a - b);
  console.log(`\n${renderer}: frames a second over 40 s of the bot's play at 390x844 css px, 3x: ` +
              `median ${sorted[20]}, lowest ${sorted[0]}; each second: ${perSecond.join(' ')}`);
  await context.close();
}
await browser.close();
server.close();
