// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The page's file panel in a real browser, its outputs compared with the command line's for the
// same file and key: every way it saves (a Blob's download from disk, the service worker's
// download stream and a writable file stream over 127.0.0.1), Cancel, a wrong key word, and
// that no page asks for anything outside the site's folder. Downloads are caught by the driver
// (playwright's download event; Firefox's download folder). Exits 0 when all pass, 1 when one
// fails, 77 where the browser or the tests' packages are missing, saying why.
//
//   node tests/web/file_panel.mjs chromium|firefox|chromium-1gib SITE_DIR COMMAND_LINE [CASE...]
//
// chromium-1gib is one case alone: a 1 GiB file over the service worker's stream, the module's
// memory at most 64 MiB.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createCipheriv, createHash } from 'node:crypto';
import {
    createReadStream, existsSync, mkdtempSync, openSync, closeSync, readdirSync, readFileSync,
    rmSync, statSync, writeFileSync, writeSync, ftruncateSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const Skip = 77;
const [mode, siteArgument, commandLine, ...only] = process.argv.slice(2);
const browserName = mode === 'firefox' ? 'firefox' : 'chromium';

function skip(reason) {
    console.log(`skipped: ${reason}`);
    process.exit(Skip);
}

const { Browsers, missing } = await import('./drivers.mjs');
const { serve } = await import('./server.mjs');
const why = missing(browserName);
if (why) {
    skip(why);
}
const site = resolve(siteArgument);
if (!existsSync(resolve(site, 'index.html'))) {
    skip(`the site ${site} was not built (scripts/web.sh builds it)`);
}

// The form's starting key, which the command line is given too.
const Key = '7310592,8402916,5190273,6023815';
const scratch = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'xxtea-file-panel-'));

// A file of `size` bytes that no two chunks share (AES-CTR over zeros, so the same each run):
// a chunk written at another's place, or twice, changes the output.
function makeFile(name, size) {
    const path = join(scratch, name);
    const fd = openSync(path, 'w');
    const stream = createCipheriv('aes-128-ctr', Buffer.alloc(16, 7), Buffer.alloc(16, 0));
    const piece = Buffer.alloc(16 << 20);
    for (let done = 0; done < size; done += piece.length) {
        writeSync(fd, stream.update(piece.subarray(0, Math.min(piece.length, size - done))));
    }
    closeSync(fd);
    return path;
}

// The command line's output for `path`, by the native build (`encrypt` or `decrypt`).
function commandLineOutput(path, command) {
    const output = `${path}.${command === 'encrypt' ? 'enc' : 'dec'}`;
    rmSync(output, { force: true });
    execFileSync(commandLine, [command, '-q', '--no-sync', `--key=${Key}`, path]);
    return output;
}

function sha256(path) {
    return new Promise((done, failed) => {
        const hash = createHash('sha256');
        createReadStream(path).on('data', (data) => hash.update(data)).on('end', () => done(hash.digest('hex')))
            .on('error', failed);
    });
}

// `actual` (what the page saved) against `expected` (the command line's output).
async function sameFile(actual, expected) {
    const name = expected.split('/').pop();
    assert.equal(statSync(actual).size, statSync(expected).size, `${name}: the saved size`);
    assert.equal(await sha256(actual), await sha256(expected), `${name}: the saved bytes`);
}

// --- The browsers, each behind the few calls the cases make --------------------------------

// Each page: open(url, way) with way "writable" (a stand-in showSaveFilePicker that gives an
// origin-private file), "download" (no showSaveFilePicker) or the browser's own; choose(path);
// click(selector); box() the open box's texts; saved(name, timeout) the path of what the page
// saved under that name, or null when nothing was saved in that time.
async function chromiumDriver() {
    const { chromium } = await import('playwright-core');
    const browser = await chromium.launch({ executablePath: Browsers.chromium, args: ['--lang=en-US'] });
    return {
        close: () => browser.close(),
        async page() {
            const context = await browser.newContext({ acceptDownloads: true, locale: 'en-US' });
            const page = await context.newPage();
            const requests = [];
            const errors = [];
            const downloads = [];
            context.on('request', (request) => requests.push(request.url()));
            page.on('pageerror', (error) => errors.push(error.message));
            page.on('download', (download) => downloads.push(download));
            return {
                requests,
                errors,
                raw: page,
                async open(url, way) {
                    if (way === 'writable') {
                        await context.addInitScript(() => {
                            globalThis.showSaveFilePicker = async ({ suggestedName }) => {
                                const root = await navigator.storage.getDirectory();
                                globalThis.savedName = suggestedName;
                                return root.getFileHandle(suggestedName, { create: true });
                            };
                        });
                    } else if (way === 'download') {
                        await context.addInitScript(() => delete globalThis.showSaveFilePicker);
                    }
                    await page.goto(url);
                    await page.waitForFunction(() => globalThis.xxteaWorkbench);
                },
                choose: (path) => page.setInputFiles('#fileChooser', path),
                click: (selector) => page.click(selector),
                evaluate: (fn, arg) => page.evaluate(fn, arg),
                waitFor: (fn, arg, timeout) => page.waitForFunction(fn, arg, { timeout }),
                async saved(name, timeout) {
                    const started = Date.now();
                    while (Date.now() - started < timeout) {
                        const download = downloads.find((d) => d.suggestedFilename() === name);
                        if (download) {
                            downloads.splice(downloads.indexOf(download), 1);
                            const failure = await download.failure();
                            return failure ? null : download.path();
                        }
                        await new Promise((done) => setTimeout(done, 50));
                    }
                    return null;
                },
                close: () => context.close(),
            };
        },
    };
}

async function firefoxDriver() {
    const puppeteer = (await import('puppeteer-core')).default;
    const folder = join(scratch, 'firefox-downloads');
    const browser = await puppeteer.launch({
        browser: 'firefox',
        protocol: 'webDriverBiDi',
        executablePath: Browsers.firefox,
        headless: true,
        extraPrefsFirefox: {
            'browser.download.dir': folder,
            'browser.download.folderList': 2,
            'browser.download.useDownloadDir': true,
            'browser.download.always_ask_before_handling_new_types': false,
            'browser.download.start_downloads_in_tmp_dir': false,
            'browser.download.alwaysOpenPanel': false,
        },
    });
    return {
        close: () => browser.close(),
        async page() {
            rmSync(folder, { recursive: true, force: true });
            const page = await browser.newPage();
            const requests = [];
            const errors = [];
            page.on('request', (request) => requests.push(request.url()));
            page.on('pageerror', (error) => errors.push(String(error.message || error)));
            return {
                requests,
                errors,
                raw: page,
                async open(url) {
                    await page.goto(url);
                    await page.waitForFunction(() => globalThis.xxteaWorkbench);
                },
                async choose(path) {
                    const input = await page.$('#fileChooser');
                    await input.uploadFile(path);
                },
                click: (selector) => page.click(selector),
                evaluate: (fn, arg) => page.evaluate(fn, arg),
                waitFor: (fn, arg, timeout) => page.waitForFunction(fn, { timeout }, arg),
                // Firefox writes NAME.part beside NAME and renames it when the download is whole.
                async saved(name, timeout) {
                    const started = Date.now();
                    while (Date.now() - started < timeout) {
                        const names = existsSync(folder) ? readdirSync(folder) : [];
                        if (names.includes(name) && !names.some((n) => n.endsWith('.part'))) {
                            const path = join(folder, name);
                            const kept = join(scratch, `firefox-${Date.now()}-${name}`);
                            writeFileSync(kept, readFileSync(path));
                            rmSync(path);
                            return kept;
                        }
                        await new Promise((done) => setTimeout(done, 50));
                    }
                    return null;
                },
                close: () => page.close(),
            };
        },
    };
}

// --- What the cases do on a page -------------------------------------------------------------

// The open box's title and note, once one is open.
async function boxShown(page, timeout = 60000) {
    await page.waitFor(() => document.querySelector('#informationBox[open], #errorBox[open]'), undefined, timeout);
    return page.evaluate(() => {
        const open = document.querySelector('dialog[open]');
        const texts = [...open.querySelectorAll('p')].map((p) => p.textContent);
        open.querySelector('button').click();
        return { id: open.id, text: texts[0], note: texts[1] || '' };
    });
}

async function runJob(page, path, direction) {
    await page.click(direction === 'decrypt' ? '#rbDec' : '#rbEnc');
    // The button's caption follows the direction, as the window's does.
    assert.equal(await page.evaluate(() => document.querySelector('#btEncDec').textContent),
        direction === 'decrypt' ? 'Decrypt' : 'Encrypt');
    await page.choose(path);
    await page.click('#btEncDec');
}

// Transforms `path` on the page and checks what it saved against the command line's output.
async function checkJob(page, path, direction, expected) {
    const name = `${path.split('/').pop()}.${direction === 'encrypt' ? 'enc' : 'dec'}`;
    await runJob(page, path, direction);
    const box = await boxShown(page);
    assert.equal(box.text, 'Success!', `${name}: ${box.note}`);
    const saved = await page.saved(name, 30000);
    assert.ok(saved, `${name} was not saved`);
    await sameFile(saved, expected);
    return box;
}

// The origin-private file the stand-in save dialog gave, read back: its size, or -1 if none.
const privateFileSize = (name) => navigator.storage.getDirectory()
    .then((root) => root.getFileHandle(name))
    .then((handle) => handle.getFile())
    .then((file) => file.size, () => -1);

async function checkPrivateFile(page, name, expected) {
    const saved = await page.evaluate(async (n) => {
        const root = await navigator.storage.getDirectory();
        const file = await (await root.getFileHandle(n)).getFile();
        const digest = await crypto.subtle.digest('SHA-256', await file.arrayBuffer());
        return { size: file.size, hash: Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('') };
    }, name);
    assert.deepEqual(saved, { size: statSync(expected).size, hash: await sha256(expected) }, `${name}: the chosen file`);
}

// Sizes around the edges that matter: none, below a word, one word (left as it is), a word and
// a byte, around one chunk, many chunks with a short last one, and more than two of the
// worker's 4 MiB groups, the last ending in a piece of one byte.
const Sizes = [0, 1, 2, 3, 4, 5, 16383, 16384, 16385, 3000001, 9437185];

// For each size: the input, the command line's .enc of it, and the command line's .dec of that.
function sizeFixtures() {
    return Sizes.map((size) => {
        const input = makeFile(`f${size}`, size);
        const encrypted = commandLineOutput(input, 'encrypt');
        const decrypted = commandLineOutput(encrypted, 'decrypt');
        return { size, input, encrypted, decrypted };
    });
}

// A file that reads as zeros and takes no room: long enough to be cancelled.
function longFile(name, size) {
    const path = join(scratch, name);
    const fd = openSync(path, 'w');
    ftruncateSync(fd, size);
    closeSync(fd);
    return path;
}

async function cancelJob(page, path) {
    await runJob(page, path, 'encrypt');
    await page.waitFor(() => document.querySelector('#fileProgress[open], #informationBox[open]'), undefined, 30000);
    assert.ok(await page.evaluate(() => Boolean(document.querySelector('#fileProgress[open]'))),
        `no progress for ${path}: ${await page.evaluate(() => document.querySelector('dialog[open]')?.textContent)}`);
    const shown = await page.evaluate(() => document.querySelector('#fileProgress-text').textContent);
    const name = path.split('/').pop();
    assert.match(shown, new RegExp(`^Encrypting '${name}' into '${name}\\.enc'\n[0-9.]+ of [0-9.]+ MiB$`), shown);
    // The progress holds no modal box: the math panel works meanwhile, as in the window.
    assert.ok(await page.evaluate(() => !document.querySelector('dialog:modal') &&
        !globalThis.xxteaWorkbench.elements.btCalc.matches(':disabled')), 'the math panel waits for the job');
    await page.click('#fileProgress-cancel');
    const box = await boxShown(page);
    assert.deepEqual([box.text, box.note], ['Cancelled.', ''], 'the box after Cancel');
}

function cases(fixtures, served, fromDisk) {
    const all = {
        // Every size both ways, saved as a download of a Blob (a page opened from disk).
        async 'from disk: every size both ways equals the command line'(page) {
            await page.open(`${fromDisk}index.html`);
            for (const f of fixtures) {
                const box = await checkJob(page, f.input, 'encrypt', f.encrypted);
                // 1 to 4 bytes go out as they are, and the box says so on a line of its own.
                assert.equal(box.note.includes('\nThe file is not encrypted'), f.size >= 1 && f.size <= 4,
                    `f${f.size}: ${box.note}`);
                await checkJob(page, f.encrypted, 'decrypt', f.decrypted);
            }
            // A file dropped on the page is the panel's file.
            const five = fixtures.find((f) => f.size === 5);
            await page.click('#rbEnc');
            await page.evaluate((bytes) => {
                const transfer = new DataTransfer();
                transfer.items.add(new File([new Uint8Array(bytes)], 'dropped'));
                document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
            }, [...readFileSync(five.input)]);
            assert.equal(await page.evaluate(() => document.querySelector('#edFilename').value), 'dropped');
            await page.click('#btEncDec');
            assert.equal((await boxShown(page)).text, 'Success!');
            const saved = await page.saved('dropped.enc', 30000);
            assert.ok(saved, 'dropped.enc was not saved');
            await sameFile(saved, five.encrypted);
        },
        async 'served: the service worker streams the download'(page) {
            await page.open(`${served}index.html`, 'download');
            for (const f of fixtures.filter((x) => [0, 5, 16385, 9437185].includes(x.size))) {
                await checkJob(page, f.input, 'encrypt', f.encrypted);
            }
            const big = fixtures.at(-1);
            await checkJob(page, big.encrypted, 'decrypt', big.decrypted);
            // Each through the service worker, not as a Blob.
            assert.equal(page.requests.filter((url) => url.includes('/xxtea-download/')).length, 5,
                'downloads through the service worker');
        },
        // Chromium's own way; Firefox has no showSaveFilePicker.
        async 'served: a writable file stream writes the chosen file'(page) {
            await page.open(`${served}index.html`, 'writable');
            for (const f of fixtures.filter((x) => [3, 16385, 9437185].includes(x.size))) {
                await runJob(page, f.input, 'encrypt');
                assert.equal((await boxShown(page)).text, 'Success!');
                await checkPrivateFile(page, `f${f.size}.enc`, f.encrypted);
            }
        },
        async 'Cancel saves nothing, whichever way the page saves'(page) {
            // From disk below the limit of a Blob's download; served far above it.
            const longer = longFile('longer', 1 << 30);
            const ways = [[fromDisk, 'blob', longFile('long', 400 << 20)], [served, 'download', longer],
                [served, 'writable', longer]];
            for (const [base, way, path] of ways) {
                if (way === 'writable' && browserName !== 'chromium') {
                    continue;
                }
                await page.open(`${base}index.html`, way);
                await cancelJob(page, path);
                const name = `${path.split('/').pop()}.enc`;
                if (way === 'writable') {
                    assert.equal(await page.evaluate(privateFileSize, name), 0, 'the chosen file after Cancel');
                } else {
                    assert.equal(await page.saved(name, 2000), null, `${way}: saved after Cancel`);
                }
                // Firefox reports the download that the cancel failed on purpose as the frame's error.
                const failedOnPurpose = /ServiceWorker intercepted the request/;
                page.errors.splice(0, page.errors.length, ...page.errors.filter((e) => !failedOnPurpose.test(e)));
            }
        },
        async 'from disk: a file above the limit is refused before any work'(page) {
            await page.open(`${fromDisk}index.html`);
            await runJob(page, longFile('huge', 481 << 20), 'encrypt');
            const box = await boxShown(page, 5000);
            assert.equal(box.text, 'Failure!');
            assert.match(box.note, /^'huge' is larger than 480\.0 MiB.*http:\/\/127\.0\.0\.1/, box.note);
            assert.equal(await page.saved('huge.enc', 1000), null, 'saved above the limit');
        },
        async 'a wrong key word shows the window\'s error and selects its field'(page) {
            await page.open(`${served}index.html`, 'download');
            await page.evaluate(() => { globalThis.xxteaWorkbench.elements.edKKey3.value = '12G'; });
            await page.choose(fixtures[5].input);
            await page.click('#btEncDec');
            const box = await boxShown(page);
            assert.deepEqual([box.id, box.text], ['errorBox', "'$12G' is not a valid integer value."]);
            await page.waitFor(() => document.activeElement?.id === 'edKKey3', undefined, 5000);
            assert.ok(await page.evaluate(() => {
                const field = document.activeElement;
                return field.selectionStart === 0 && field.selectionEnd === field.value.length;
            }), 'the field at fault has its text selected');
            assert.equal(await page.saved('f5.enc', 1000), null, 'saved despite the wrong key');
        },
    };
    if (browserName !== 'chromium') {
        delete all['served: a writable file stream writes the chosen file'];
    }
    return all;
}

async function oneGibibyte(page, served) {
    const input = makeFile('g1', 1 << 30);
    const expected = commandLineOutput(input, 'encrypt');
    await page.open(`${served}index.html`, 'download');
    await runJob(page, input, 'encrypt');
    const box = await boxShown(page, 240000);
    assert.equal(box.text, 'Success!', box.note);
    const saved = await page.saved('g1.enc', 60000);
    assert.ok(saved, 'g1.enc was not saved');
    await sameFile(saved, expected);
    const memory = Number(await page.evaluate(() => document.body.dataset.fileJobMemory));
    assert.ok(memory > 0 && memory <= 64 << 20, `the module's memory: ${memory} bytes`);
}

const server = await serve(site);
const fromDisk = `${pathToFileURL(site).href}/`;
const driver = browserName === 'chromium' ? await chromiumDriver() : await firefoxDriver();
let passed = 0;
let failed = 0;
try {
    const list = mode === 'chromium-1gib'
        ? { 'a 1 GiB file streams to disk in a module of at most 64 MiB': (page) => oneGibibyte(page, server.url) }
        : cases(sizeFixtures(), server.url, fromDisk);
    for (const [name, run] of Object.entries(list)) {
        if (only.length > 0 && !only.some((word) => name.includes(word))) {
            continue;
        }
        const page = await driver.page();
        const started = Date.now();
        try {
            await run(page);
            const outside = page.requests.filter((url) =>
                !url.startsWith(server.url) && !url.startsWith(fromDisk) && !url.startsWith('blob:') &&
                !url.startsWith('data:'));
            assert.deepEqual(outside, [], 'requests outside the site\'s folder');
            assert.deepEqual(page.errors, [], 'errors on the page');
            passed += 1;
            console.log(`ok ${browserName}: ${name} (${Date.now() - started} ms)`);
        } catch (error) {
            failed += 1;
            console.log(`FAILED ${browserName}: ${name}\n  ${String(error.stack || error).split('\n').slice(0, 14).join('\n  ')}`);
        } finally {
            await page.close();
        }
    }
} finally {
    await driver.close();
    await server.close();
    rmSync(scratch, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
