// sound-rates.js — finds the lowest rate at which the page's copy of a sound keeps its
// figures (tools/web/sound-figures.js): encodes the sound as the page's build does (Opus in
// WebM with ffmpeg, src/platform/web/CMakeLists.txt), at each constant rate from 8 to 32
// kbit/s, decodes each in Chromium and prints its figures and what fails. The build's
// rate for the music is the lowest that passes.
//   node tools/web/sound-rates.js [SOUND]     (default: assets/vezorezove.ogg, the music)
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve, launch } = require('./page.js');
const { RATE, measure, judge, describe } = require('./sound-figures.js');

const ROOT = path.resolve(__dirname, '../..');
const sound = path.resolve(process.argv[2] || path.join(ROOT, 'assets/vezorezove.ogg'));
const music = path.extname(sound) === '.ogg';  // as the build tells them: the Ogg is the music

(async () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quill-sound-rates-'));
  const { base } = await serve({ '/': scratch, '/original/': path.dirname(sound) });
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.goto(`${base}blank`);  // any address of the server, for its origin
    let lowest = null;
    for (let kbit = 8; kbit <= 32; ++kbit) {
      const copy = path.join(scratch, `${kbit}.webm`);
      execFileSync('ffmpeg', ['-nostdin', '-v', 'error', '-y', '-i', sound, '-c:a', 'libopus', '-b:a', `${kbit}k`,
                              '-vbr', 'off', '-fflags', '+bitexact', '-flags:a', '+bitexact', '-map_metadata', '-1',
                              '-f', 'webm', copy]);
      const [figures] = await page.evaluate(measure, [[`${base}original/${path.basename(sound)}`, `${base}${kbit}.webm`]], RATE);
      const failures = judge(figures, music);
      console.log(`${String(kbit).padStart(2)} kbit/s, ${fs.statSync(copy).size} B: ${describe(figures, music)}`);
      console.log(`   ${failures.length ? 'fails: ' + failures.join('; ') : 'keeps every figure'}`);
      if (!failures.length && lowest === null) lowest = kbit;
    }
    console.log(lowest === null ? 'no rate up to 32 kbit/s keeps every figure' : `lowest rate that keeps every figure: ${lowest} kbit/s`);
  } finally {
    await browser.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
})().catch((e) => { console.error(e); process.exit(1); });
