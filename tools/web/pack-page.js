// pack-page.js — the last step of the page's build: the game's page (index.html, with its
// scripts, canvas.js and quill.js, minified inside it: fewer requests before the game can
// start), the level editor's page (editor.html, with canvas.js and editor.js inside it),
// the service worker (sw.js) and the web app manifest, written from their sources with the
// build's version, a digest of every other file of the page and of those sources.
// Every file the pages fetch carries the version in its address (?v=VERSION), so that a
// new build is a new set of addresses: a browser never mixes files of two builds, and the
// service worker's cache, named by the version too, is replaced as a whole.
// The service worker keeps the game's files when it installs. The level tools' worker and
// the editor are fetched only when a player asks for them (kept by the service worker
// then): a player who only plays never downloads them.
//   node tools/web/pack-page.js SOURCE_DIR PAGE_DIR
// SOURCE_DIR holds the page's own sources (src/platform/web); PAGE_DIR the built page
// (the rest of it already there).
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

// The files fetched only when asked for: the level tools' worker, the editor and the
// editor's copies of the assets.
const onlyWhenAsked = (file) =>
  /^(quillibrant-worker\.|solver-worker\.js$|quillibrant-editor\.|editor\.html$|assets\/)/.test(file);

// `page` with each <script src="NAME?v=VERSION"></script> of one of `scripts` replaced by
// that script, minified, inside the page.
async function inlined(page, scripts, read) {
  for (const name of scripts) {
    const tag = new RegExp(`<script src="${name.replace('.', '\\.')}\\?v=[0-9a-f]+"></script>`);
    if (!tag.test(page)) throw new Error(`the page does not load ${name}`);
    const script = await minified(read(name));
    if (/<\/script/i.test(script)) throw new Error(`${name} says </script>, which would end it inside the page`);
    page = page.replace(tag, () => `<script>${script}</script>`);
  }
  return page;
}

async function pack(sourceDir, pageDir) {
  const source = (name) => path.join(sourceDir, name);
  const own = ['index.html', 'editor.html', 'canvas.js', 'quill.js', 'editor.js', 'manifest.webmanifest', 'sw.js'];
  for (const f of own) fs.rmSync(path.join(pageDir, f), { force: true });
  const files = filesUnder(pageDir);
  const digest = crypto.createHash('sha256');
  for (const f of files) digest.update(`${f}\0`).update(fs.readFileSync(path.join(pageDir, f)));
  for (const f of own) digest.update(`${f}\0`).update(fs.readFileSync(source(f)));
  const version = digest.digest('hex').slice(0, 16);
  const stamp = (text) => text.replaceAll('@VERSION@', version);

  const read = (name) => stamp(fs.readFileSync(source(name), 'utf8'));
  const pages = { 'index.html': ['canvas.js', 'quill.js'], 'editor.html': ['canvas.js', 'editor.js'] };
  for (const [name, scripts] of Object.entries(pages)) {
    fs.writeFileSync(path.join(pageDir, name), await inlined(read(name), scripts, read));
  }
  fs.writeFileSync(path.join(pageDir, 'manifest.webmanifest'), read('manifest.webmanifest'));
  // The worker keeps the page's start address and every file the game needs, each at its
  // versioned address.
  const kept = ['./', ...[...files, 'manifest.webmanifest'].filter((f) => !onlyWhenAsked(f))
    .map((f) => `${f}?v=${version}`)];
  const worker = stamp(fs.readFileSync(source('sw.js'), 'utf8')).replace("'@FILES@'", JSON.stringify(kept));
  fs.writeFileSync(path.join(pageDir, 'sw.js'), await minified(worker));
  return { version, files };
}

module.exports = { pack, onlyWhenAsked };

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
