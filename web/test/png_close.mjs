// node png_close.mjs NODE_MODULES DIR_A DIR_B: the same PNG names in both,
// of the same size, with the same pixels but for rounding: the native SDL
// blends and scales with SIMD code where the wasm build has plain C, and
// Debian's SDL_ttf shapes text with HarfBuzz (a glyph may sit a pixel over).
// At most `share` of the pixels (1% unless told) may be more than 2 levels off.
import { createRequire } from 'node:module';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

export function compare(PNG, fileA, fileB, share = 0.01) {
  const p = PNG.sync.read(readFileSync(fileA));
  const q = PNG.sync.read(readFileSync(fileB));
  if (p.width !== q.width || p.height !== q.height)
    return { ok: false, why: `${p.width}x${p.height} against ${q.width}x${q.height}` };
  let off = 0, worst = 0;
  for (let i = 0; i < p.data.length; i += 4) {
    let d = 0;
    for (let c = 0; c < 4; c++) d = Math.max(d, Math.abs(p.data[i + c] - q.data[i + c]));
    if (d > 2) off++;
    worst = Math.max(worst, d);
  }
  const pixels = p.width * p.height;
  const offShare = off / pixels;
  return { ok: offShare <= share, why: `${(100 * offShare).toFixed(2)}% of pixels more than 2 levels off, worst ${worst}`,
           share: offShare, worst };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [modules, a, b] = process.argv.slice(2);
  const { PNG } = createRequire(join(modules, 'x'))('pngjs');
  const names = (d) => readdirSync(d).filter((f) => f.endsWith('.png')).sort();
  const left = names(a), right = names(b);
  let ok = JSON.stringify(left) === JSON.stringify(right);
  if (!ok) console.log(`pictures: ${left.join(' ')} against ${right.join(' ')}`);
  for (const name of ok ? left : []) {
    const r = compare(PNG, join(a, name), join(b, name));
    console.log(`  ${name}: ${r.why}`);
    ok = ok && r.ok;
  }
  process.exit(ok ? 0 : 1);
}
