// bench.js — the page's figures (bench/web.sh): what a visitor downloads, raw and
// gzipped; the time from navigation to the first title frame; steps per second over
// 20 s of play; the main thread's time per animation frame. Figures only.
//   node tools/web/bench.js PAGE_DIR [SECONDS]
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { serve, launch, openPage } = require('./page.js');

const pageDir = process.argv[2];
const seconds = Number(process.argv[3] || 20);

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor(p / 100 * sorted.length))];
}

(async () => {
  const { base } = await serve({ '/': pageDir });
  const browser = await launch();
  try {
    // What the page fetches, file by file.
    const { page, record } = await openPage(browser, base);
    let raw = 0, gz = 0;
    const rows = [];
    for (const url of new Set(record.requests)) {
      const name = new URL(url).pathname.slice(1) || 'index.html';
      const file = path.join(pageDir, name);
      if (!fs.existsSync(file)) continue;
      const bytes = fs.readFileSync(file);
      const packed = zlib.gzipSync(bytes, { level: 9 }).length;
      raw += bytes.length;
      gz += packed;
      rows.push(`  ${name.padEnd(18)} ${String(bytes.length).padStart(8)} B  gzip ${String(packed).padStart(8)} B`);
    }
    console.log('page transfer, every file the page fetches:');
    console.log(rows.join('\n'));
    console.log(`  total              ${String(raw).padStart(8)} B  gzip ${String(gz).padStart(8)} B` +
                ` (${(raw / 1024).toFixed(0)} KiB / ${(gz / 1024).toFixed(0)} KiB)`);
    await page.close();

    // Navigation to the first title frame: five fresh loads, the median (and the range).
    const firsts = [], decoded = [];
    for (let i = 0; i < 5; ++i) {
      const { page: p } = await openPage(browser, base);
      const t = await p.evaluate(() => [Quill.firstFrameAt, Quill.decodedAt]);
      firsts.push(t[0]);
      decoded.push(t[1]);
      await p.close();
    }
    const median = (a) => a.slice().sort((x, y) => x - y)[2];
    console.log(`navigation to the first title frame: median ${median(firsts).toFixed(1)} ms` +
                ` (${Math.min(...firsts).toFixed(1)} .. ${Math.max(...firsts).toFixed(1)} ms over 5 loads);` +
                ` the assets decoded at ${median(decoded).toFixed(1)} ms`);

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
    console.log(`steps per second over ${elapsed.toFixed(1)} s of play: ` +
                `${((end.steps - start.steps) / elapsed).toFixed(2)} (goal 120; ${end.status.skips} backlog drops)`);
    const times = end.times.sort((a, b) => a - b);
    console.log(`main thread per animation frame (${times.length} frames, ` +
                `${(times.length / elapsed).toFixed(1)} per second): p50 ${percentile(times, 50).toFixed(3)} ms,` +
                ` p99 ${percentile(times, 99).toFixed(3)} ms, max ${times[times.length - 1].toFixed(3)} ms`);
    await play.close();
  } finally {
    await browser.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
