// bench.js — the page's figures (bench/web.sh), each printed with its details and as a
// "figure|NAME|MEASURED|GOAL" line for bench/run.sh's closing table. Figures only:
// nothing here passes or fails.
//   - what a first visit fetches to play the whole game, gzipped as a web server sends
//     it: the page, the game, its sounds (fetched after the first frame), the icons and
//     manifest, and the service worker with what it keeps for offline play;
//   - navigation to the first title frame: on a first visit (a fresh browser profile each
//     time: nothing cached, no service worker), the median of 9 loads; and on a return
//     visit (the service worker's copy);
//   - steps per second over SECONDS of play, and the main thread's time per animation
//     frame.
//   node tools/web/bench.js PAGE_DIR [SECONDS]
'use strict';
const fs = require('fs');
const path = require('path');
const { serve, launch, openPage } = require('./page.js');

const pageDir = process.argv[2];
const seconds = Number(process.argv[3] || 20);
const LOADS = 9;

const kB = (bytes) => `${(bytes / 1000).toFixed(1)} KB`;
const median = (a) => a.slice().sort((x, y) => x - y)[a.length >> 1];
const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(p / 100 * sorted.length))];
const figure = (name, measured, goal) => console.log(`figure|${name}|${measured}|${goal}`);

// A page open in `context`, once its sounds are decoded and its service worker (where it
// has one: the bench also measures older builds) keeps it.
async function settled(context, base) {
  const { page } = await openPage(context, base);
  await page.waitForFunction(() => Quill.soundsAt !== null, { timeout: 60000 });
  if (fs.existsSync(path.join(pageDir, 'sw.js'))) await page.evaluate(() => navigator.serviceWorker.ready);
  return page;
}

(async () => {
  const host = await serve({ '/': pageDir });
  const { base, log } = host;
  const browser = await launch();
  try {
    // Everything a first visit fetches, by file.
    const first = await browser.createBrowserContext();
    await (await settled(first, base)).close();
    await first.close();
    const files = new Map();
    for (const { path, status, bytes, gzip } of log) {
      const f = files.get(path) || { fetched: 0, unchanged: 0, bytes: 0, gzip: 0 };
      if (status === 200) { f.fetched += 1; f.bytes += bytes; f.gzip += gzip; }
      if (status === 304) f.unchanged += 1;
      files.set(path, f);
    }
    let raw = 0, gz = 0;
    console.log('a first visit fetches (sent / answered "not modified" / bytes / gzipped):');
    for (const [path, f] of [...files].sort((a, b) => b[1].gzip - a[1].gzip)) {
      raw += f.bytes;
      gz += f.gzip;
      console.log(`  ${path.padEnd(28)} ${String(f.fetched).padStart(2)} / ${String(f.unchanged).padStart(2)}` +
                  ` ${String(f.bytes).padStart(8)} B  gzip ${String(f.gzip).padStart(8)} B`);
    }
    console.log(`  total ${' '.repeat(28)}${String(raw).padStart(8)} B  gzip ${String(gz).padStart(8)} B`);
    figure('web page, transfer to play the whole game, gzipped', `${kB(gz)} (${kB(raw)} raw)`, '≤ 350 KB');

    // Navigation to the first title frame, first visits and return visits, taken in turn.
    const visits = { first: [], decoded: [], sounds: [], back: [] };
    const returning = await browser.createBrowserContext();
    await (await settled(returning, base)).close();
    for (let i = 0; i < LOADS; ++i) {
      const fresh = await browser.createBrowserContext();
      const { page } = await openPage(fresh, base);
      await page.waitForFunction(() => Quill.soundsAt !== null, { timeout: 60000 });
      const t = await page.evaluate(() => [Quill.firstFrameAt, Quill.decodedAt, Quill.soundsAt]);
      visits.first.push(t[0]);
      visits.decoded.push(t[1]);
      visits.sounds.push(t[2]);
      await fresh.close();
      const { page: back } = await openPage(returning, base);
      visits.back.push(await back.evaluate(() => Quill.firstFrameAt));
      await back.close();
    }
    await returning.close();
    const range = (a) => `${Math.min(...a).toFixed(0)} .. ${Math.max(...a).toFixed(0)} ms`;
    console.log(`navigation to the first title frame, first visit: median ${median(visits.first).toFixed(1)} ms` +
                ` (${range(visits.first)} over ${LOADS} loads); the picture and font decoded at` +
                ` ${median(visits.decoded).toFixed(1)} ms` +
                ((visits.sounds[0] ?? null) === null ? '' : `, the sounds at ${median(visits.sounds).toFixed(1)} ms`));
    console.log(`navigation to the first title frame, return visit (the service worker's copy): median` +
                ` ${median(visits.back).toFixed(1)} ms (${range(visits.back)})`);
    figure('web page, first title frame after navigation, first visit', `${median(visits.first).toFixed(0)} ms median of ${LOADS}`, '≤ 250 ms');
    figure('web page, first title frame, return visit', `${median(visits.back).toFixed(0)} ms median of ${LOADS}`, '≤ 250 ms');

    // Play: skip the title, walk to and fro, and count steps and frame times.
    const { page: play } = await openPage(browser, base);
    await play.keyboard.press('Enter');
    await new Promise((r) => setTimeout(r, 1000));
    const start = await play.evaluate(() => {
      Quill.frameTimes.length = 0;
      return { steps: Quill.stepsRun, at: performance.now() };
    });
    for (let t = 0; t < seconds; t += 2) {
      await play.keyboard.down(t % 4 ? 'ArrowLeft' : 'ArrowRight');
      await new Promise((r) => setTimeout(r, 2000));
      await play.keyboard.up(t % 4 ? 'ArrowLeft' : 'ArrowRight');
    }
    const end = await play.evaluate(() => ({ steps: Quill.stepsRun, at: performance.now(),
                                             times: Quill.frameTimes.slice(),
                                             status: Quill.status() }));
    const elapsed = (end.at - start.at) / 1000;
    const rate = (end.steps - start.steps) / elapsed;
    console.log(`steps per second over ${elapsed.toFixed(1)} s of play: ${rate.toFixed(2)}` +
                ` (goal 120; ${end.status.skips} backlog drops)`);
    const times = end.times.sort((a, b) => a - b);
    console.log(`main thread per animation frame (${times.length} frames, ` +
                `${(times.length / elapsed).toFixed(1)} per second): p50 ${percentile(times, 50).toFixed(3)} ms,` +
                ` p99 ${percentile(times, 99).toFixed(3)} ms, max ${times[times.length - 1].toFixed(3)} ms`);
    figure(`web page, steps per second over ${seconds} s`, `${rate.toFixed(2)} (${end.status.skips} drops)`, '120');
    figure('web page, main thread per animation frame', `p50 ${percentile(times, 50).toFixed(2)} ms, p99 ${percentile(times, 99).toFixed(2)} ms`,
           'none set (a 60 Hz frame is 16.7 ms)');
    await play.close();
  } finally {
    await browser.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
