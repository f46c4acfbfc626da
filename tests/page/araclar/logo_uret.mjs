// Draws the launcher's emblem (page/gorsel/logo.png): a 320 × 320 PNG with
// transparency, rendered by headless Chromium from the SVG below with the
// page's own Cinzel face. Run: node tests/page/araclar/logo_uret.mjs
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { chromium } from 'playwright-core';

const kok = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const yazi = readFileSync(path.join(kok, 'page/fonts/cinzel-latin-900-normal.woff2')).toString('base64');
const cikti = path.join(kok, 'page/gorsel/logo.png');

const svg = `
<svg xmlns="http://www.w3.org/2000/svg" width="320" height="320" viewBox="0 0 320 320">
  <defs>
    <radialGradient id="zemin" cx="50%" cy="38%" r="62%">
      <stop offset="0%" stop-color="#3a1f14"/>
      <stop offset="55%" stop-color="#1a0f09"/>
      <stop offset="100%" stop-color="#0b0906"/>
    </radialGradient>
    <linearGradient id="altin" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0%" stop-color="#f3dca3"/>
      <stop offset="50%" stop-color="#c9974a"/>
      <stop offset="100%" stop-color="#8a6128"/>
    </linearGradient>
    <linearGradient id="kan" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0%" stop-color="#d8475b"/>
      <stop offset="100%" stop-color="#7a1521"/>
    </linearGradient>
    <path id="ust-yay" d="M 52 160 A 108 108 0 0 1 268 160"/>
    <path id="alt-yay" d="M 40 160 A 120 120 0 0 0 280 160"/>
  </defs>
  <circle cx="160" cy="160" r="156" fill="url(#zemin)"/>
  <circle cx="160" cy="160" r="152" fill="none" stroke="url(#altin)" stroke-width="5"/>
  <circle cx="160" cy="160" r="142" fill="none" stroke="#c9974a" stroke-opacity="0.55" stroke-width="1.2"/>
  <circle cx="160" cy="160" r="86" fill="none" stroke="#c9974a" stroke-opacity="0.5" stroke-width="1.2"/>
  <!-- shield -->
  <path d="M160 92 L208 108 L208 150 C208 184 186 206 160 220 C134 206 112 184 112 150 L112 108 Z"
        fill="url(#kan)" stroke="url(#altin)" stroke-width="4" stroke-linejoin="round"/>
  <!-- sword through the shield -->
  <rect x="156" y="70" width="8" height="140" rx="2" fill="url(#altin)"/>
  <path d="M156 210 L160 232 L164 210 Z" fill="#c9974a"/>
  <rect x="134" y="104" width="52" height="8" rx="4" fill="url(#altin)"/>
  <circle cx="160" cy="64" r="7" fill="url(#altin)"/>
  <!-- side stars -->
  <path d="M40 160 l5 -5 l5 5 l-5 5 z M270 160 l5 -5 l5 5 l-5 5 z" fill="#eccd8e"/>
  <text font-family="Cinzel" font-weight="900" font-size="30" letter-spacing="6" fill="url(#altin)" text-anchor="middle">
    <textPath href="#ust-yay" startOffset="50%">NOREL</textPath>
  </text>
  <text font-family="Cinzel" font-weight="900" font-size="30" letter-spacing="6" fill="url(#altin)" text-anchor="middle" dominant-baseline="hanging">
    <textPath href="#alt-yay" startOffset="50%">VIVOZE</textPath>
  </text>
</svg>`;

const html = `<!DOCTYPE html><html><head><style>
@font-face { font-family: 'Cinzel'; font-weight: 900; src: url(data:font/woff2;base64,${yazi}) format('woff2'); }
html, body { margin: 0; background: transparent; }
svg { display: block; }
</style></head><body>${svg}</body></html>`;

const tarayici = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium' });
try {
  const sayfa = await tarayici.newPage({ viewport: { width: 320, height: 320 }, deviceScaleFactor: 1 });
  await sayfa.setContent(html);
  await sayfa.evaluate(() => document.fonts.ready);
  await sayfa.screenshot({ path: cikti, omitBackground: true, clip: { x: 0, y: 0, width: 320, height: 320 } });
  console.log('yazıldı:', cikti);
} finally {
  await tarayici.close();
}
