// Readies a web build's folder to be served: the page and its manifest and icons
// (copied from web/ with --page), the service worker with the build's files and
// their SHA-256 (its cache is named after their hash, the build's version), and each
// file precompressed beside itself, .br and .gz, for the server to choose by the
// request's Accept-Encoding. CMake runs it after each link; the browser test runs
// it again on a changed copy, as a new build would be deployed.
//   node web/pack.mjs [--page] DIR
import { createHash } from "node:crypto";
import { copyFileSync, existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

const web = dirname(fileURLToPath(import.meta.url));
const kPage = ["index.html", "manifest.webmanifest", "icons/icon-192.png", "icons/icon-512.png",
               "icons/maskable-512.png", "icons/apple-touch-icon-180.png"];
const kGame = ["snakedash.js", "snakedash.wasm", "snakedash.data"];
// What the service worker keeps, by the address it is asked for ("./" is the page).
const kKept = ["./", ...kPage.slice(1), ...kGame];
// PNG is compressed already.
const kCompressed = ["index.html", "manifest.webmanifest", "sw.js", ...kGame];

const args = process.argv.slice(2);
const copyPage = args[0] === "--page";
const dir = copyPage ? args[1] : args[0];
if (!dir) {
  console.error("usage: node web/pack.mjs [--page] DIR");
  process.exit(2);
}

if (copyPage) {
  mkdirSync(join(dir, "icons"), { recursive: true });
  for (const name of kPage) copyFileSync(join(web, name), join(dir, name));
}

const file = (name) => join(dir, name === "./" ? "index.html" : name);
const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");
const files = Object.fromEntries(kKept.map((name) => [name, sha256(readFileSync(file(name)))]));
const version = sha256(Object.entries(files).map(([name, hash]) => `${name} ${hash}\n`).join("")).slice(0, 16);
writeFileSync(join(dir, "sw.js"),
              `const kBuild = ${JSON.stringify({ version, files }, null, 1)};\n\n` + readFileSync(join(web, "sw.js")));

// Written only when the file is newer than what lies beside it: brotli's best takes seconds on the wasm.
for (const name of kCompressed) {
  const path = join(dir, name);
  const bytes = readFileSync(path);
  const made = statSync(path).mtimeMs;
  const fresh = (out) => existsSync(out) && statSync(out).mtimeMs >= made;
  if (!fresh(path + ".br"))
    writeFileSync(path + ".br", brotliCompressSync(bytes, { params: {
      [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
      [constants.BROTLI_PARAM_LGWIN]: constants.BROTLI_MAX_WINDOW_BITS,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } }));
  if (!fresh(path + ".gz")) writeFileSync(path + ".gz", gzipSync(bytes, { level: 9 }));
}
console.log(`snakedash: build ${version} packed in ${dir}`);
