// Opens a picture folder's gallery in headless Chromium and checks what a
// visitor sees: thumbnails that decode, newest first, the rejected picture
// only on its own page, a picture's page with its chart and SNR plot, no
// error in the console; at a desktop's width and at a phone's.
// Usage: node gallery_check.mjs MODULES_DIR GALLERY_DIR EXPECTED_KEPT EXPECTED_REJECTED [SCREENSHOT]
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [modules, gallery, keptText, rejectedText, screenshot] = process.argv.slice(2);
const require = createRequire(join(resolve(modules), 'package.json'));
const { chromium } = require('playwright-core');
const expectedKept = Number(keptText), expectedRejected = Number(rejectedText);
const index = pathToFileURL(join(resolve(gallery), 'index.html')).href;

async function check(context, shot) {
  const page = await context.newPage();
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('requestfailed', (r) => problems.push('failed: ' + r.url()));

  await page.goto(index, { waitUntil: 'load' });
  const cards = await page.$$eval('.card', (cs) => cs.map((c) => ({
    start: c.dataset.start,
    href: c.querySelector('a').getAttribute('href'),
    width: c.querySelector('img').naturalWidth,
    text: c.textContent,
  })));
  assert.equal(cards.length, expectedKept, 'kept pictures on the index');
  for (const c of cards) {
    assert.ok(c.width > 0, 'thumbnail decodes: ' + c.href);
    assert.match(c.text, /\d{4}-\d\d-\d\d \d\d:\d\d UTC/, 'the time shown');
  }
  const starts = cards.map((c) => c.start);
  assert.deepEqual(starts, [...starts].sort().reverse(), 'newest first');
  // Nothing overflows the width: no sideways scrolling on a phone.
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  assert.ok(overflow <= 0, 'page wider than the window by ' + overflow);
  // The day filter hides the cards of other days and shows them again.
  await page.selectOption('#day', { index: 1 });
  const day = await page.$eval('#day', (s) => s.value);
  const visible = await page.$$eval('.card:not([hidden])', (cs) => cs.map((c) => c.dataset.day));
  assert.ok(visible.length > 0 && visible.every((d) => d === day), 'day filter');
  await page.selectOption('#day', '');
  assert.equal((await page.$$('.card:not([hidden])')).length, expectedKept);
  if (shot) await page.screenshot({ path: shot, fullPage: true });

  // The rejected pictures: on their own page, not on the index.
  await page.click('nav a[href="rejected.html"]');
  await page.waitForURL(/rejected\.html$/);
  const rejected = await page.$$eval('.card', (cs) => cs.map((c) => ({
    href: c.querySelector('a').getAttribute('href'), width: c.querySelector('img').naturalWidth })));
  assert.equal(rejected.length, expectedRejected, 'rejected pictures on their page');
  for (const r of rejected) {
    assert.ok(r.width > 0, 'rejected thumbnail decodes');
    assert.ok(!cards.some((c) => c.href === r.href), 'a rejected picture is not on the index');
  }

  // Following the newest thumbnail: its page, the full chart, the SNR plot.
  await page.goto(index, { waitUntil: 'load' });
  await page.click('.card a');
  await page.waitForURL(/pages\/.*\.html$/);
  assert.ok(page.url().endsWith(cards[0].href.replace(/^pages\//, '')), 'the newest picture opens');
  await page.waitForFunction(() => document.getElementById('chart').complete);
  const chart = await page.$eval('#chart', (i) => ({ w: i.naturalWidth, h: i.naturalHeight }));
  assert.ok(chart.w > 1000 && chart.h > 50, 'full chart decodes: ' + JSON.stringify(chart));
  const points = await page.$eval('#snr-plot polyline', (p) => p.getAttribute('points').split(' ').length);
  assert.ok(points >= 5, 'SNR plot with its points: ' + points);
  const figures = await page.$$eval('table th', (ths) => ths.map((t) => t.textContent));
  for (const f of ['Began', 'Lines per minute', 'SNR', 'Score']) assert.ok(figures.includes(f), 'figure ' + f);

  assert.deepEqual(problems, [], 'console errors');
  await page.close();
}

// A fresh profile for each run; Playwright takes it as the persistent context's folder.
async function withBrowser(viewport, body) {
  const profile = mkdtempSync(join(tmpdir(), 'korvanel-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    await body(context);
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

await withBrowser({ width: 1280, height: 900 }, (c) => check(c, screenshot));
await withBrowser({ width: 390, height: 844 }, (c) => check(c, null));
console.log('gallery: desktop and phone widths ok');
