// pack-page.js — the last step of the page's build: the page's script minified, then the
// page (index.html), its service worker (sw.js) and its web app manifest written from
// their sources with the build's version, a digest of every other file of the page and of
// those three sources. Every
// file the page fetches carries the version in its address (?v=VERSION), so that a new
// build is a new set of addresses: a browser never mixes files of two builds, and the
// service worker's cache, named by the version too, is replaced as a whole.
//   node tools/web/pack-page.js SOURCE_DIR PAGE_DIR
// SOURCE_DIR holds index.html, quill.js, sw.js and manifest.webmanifest
// (src/platform/web); PAGE_DIR the built page (the rest of it already there).
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { minify } = require('terser');

// Every file under `dir`, as paths relative to it with '/', sorted.
function filesUnder(dir, prefix = '') {
  return fs.readdirSync(path.join(dir, prefix), { withFileTypes: true }).flatMap((e) => {
    const rel = prefix ? `${prefix}/${e.name}` : e.name;
    return e.isDirectory() ? filesUnder(dir, rel) : [rel];
  }).sort();
}

async function minified(file) {
  const result = await minify(fs.readFileSync(file, 'utf8'), { compress: true, mangle: true, ecma: 2020 });
  return result.code;
}

async function pack(sourceDir, pageDir) {
  const source = (name) => path.join(sourceDir, name);
  fs.writeFileSync(path.join(pageDir, 'quill.js'), await minified(source('quill.js')));

  const own = new Set(['index.html', 'manifest.webmanifest', 'sw.js']);
  const files = filesUnder(pageDir).filter((f) => !own.has(f));
  const digest = crypto.createHash('sha256');
  for (const f of files) digest.update(`${f}\0`).update(fs.readFileSync(path.join(pageDir, f)));
  for (const f of own) digest.update(`${f}\0`).update(fs.readFileSync(source(f)));
  const version = digest.digest('hex').slice(0, 16);

  const stamp = (text) => text.replaceAll('@VERSION@', version);
  for (const f of ['index.html', 'manifest.webmanifest'])
    fs.writeFileSync(path.join(pageDir, f), stamp(fs.readFileSync(source(f), 'utf8')));
  // The worker keeps the page's start address and every file, each at its versioned address.
  const kept = ['./', ...[...files, 'manifest.webmanifest'].map((f) => `${f}?v=${version}`)];
  const worker = stamp(fs.readFileSync(source('sw.js'), 'utf8')).replace("'@FILES@'", JSON.stringify(kept));
  const workerFile = path.join(pageDir, 'sw.js');
  fs.writeFileSync(workerFile, worker);
  fs.writeFileSync(workerFile, await minified(workerFile));
  return { version, files };
}

module.exports = { pack };

if (require.main === module) {
  const [sourceDir, pageDir] = process.argv.slice(2);
  if (!sourceDir || !pageDir) {
    console.error('usage: node pack-page.js SOURCE_DIR PAGE_DIR');
    process.exit(2);
  }
  pack(sourceDir, pageDir).then(({ version, files }) => {
    console.log(`pack-page: version ${version}, ${files.length} files`);
  }, (e) => { console.error(`pack-page: ${e.message}`); process.exit(1); });
}
