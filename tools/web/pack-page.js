// pack-page.js — the last step of the page's build: the page (index.html, with the page's
// script, quill.js, minified inside it: one request fewer before the game can start), its
// service worker (sw.js) and its web app manifest written from their sources with the
// build's version, a digest of every other file of the page and of those four sources.
// Every file the page fetches carries the version in its address (?v=VERSION), so that a
// new build is a new set of addresses: a browser never mixes files of two builds, and the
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

async function minified(code) {
  return (await minify(code, { compress: true, mangle: true, ecma: 2020 })).code;
}

async function pack(sourceDir, pageDir) {
  const source = (name) => path.join(sourceDir, name);
  const own = ['index.html', 'quill.js', 'manifest.webmanifest', 'sw.js'];
  for (const f of own) fs.rmSync(path.join(pageDir, f), { force: true });
  const files = filesUnder(pageDir);
  const digest = crypto.createHash('sha256');
  for (const f of files) digest.update(`${f}\0`).update(fs.readFileSync(path.join(pageDir, f)));
  for (const f of own) digest.update(`${f}\0`).update(fs.readFileSync(source(f)));
  const version = digest.digest('hex').slice(0, 16);
  const stamp = (text) => text.replaceAll('@VERSION@', version);

  const script = await minified(fs.readFileSync(source('quill.js'), 'utf8'));
  if (/<\/script/i.test(script)) throw new Error('quill.js says </script>, which would end it inside the page');
  const page = stamp(fs.readFileSync(source('index.html'), 'utf8'));
  const tag = /<script src="quill\.js\?v=[0-9a-f]+"><\/script>/;
  if (!tag.test(page)) throw new Error('index.html does not load quill.js');
  fs.writeFileSync(path.join(pageDir, 'index.html'), page.replace(tag, () => `<script>${script}</script>`));
  fs.writeFileSync(path.join(pageDir, 'manifest.webmanifest'), stamp(fs.readFileSync(source('manifest.webmanifest'), 'utf8')));
  // The worker keeps the page's start address and every file, each at its versioned address.
  const kept = ['./', ...[...files, 'manifest.webmanifest'].map((f) => `${f}?v=${version}`)];
  const worker = stamp(fs.readFileSync(source('sw.js'), 'utf8')).replace("'@FILES@'", JSON.stringify(kept));
  fs.writeFileSync(path.join(pageDir, 'sw.js'), await minified(worker));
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
