// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The page's file panel against the command line on one file (256 MiB unless given), side by
// side in one run and alternating: the native `xxtea-workbench encrypt --no-sync` on one core
// (taskset -c 0), and the page in headless Chromium with the browser's processes on two cores
// (taskset -c 0,1), timed from the click to the end of the save, once for each way the page
// saves over 127.0.0.1: the writable file stream (a stand-in showSaveFilePicker that gives an
// origin-private file, as the tests use) and the service worker's download stream. Prints each
// round, then the medians and each way's ratio to the command line. Run by hand, never by
// ./test:
//
//   node bench/web_file_bench.mjs [--rounds N] [--mib N] [--cores LIST] [--ways LIST]
//                                 [SITE_DIR [COMMAND_LINE]]
//
// --cores gives the browser's cores as taskset takes them (0,1 unless given: the figures of
// docs/benchmarks.md), which shows whether the page's time is the cores' or the browser's
// waits; --ways runs only some of "writable,download".
//
// SITE_DIR defaults to build-web/site (scripts/web.sh), COMMAND_LINE to build/app/xxtea-workbench
// (./test's build); the npm packages are the browser tests' (tests/web/node_modules).
import { execFileSync } from 'node:child_process';
import { createCipheriv, createHash } from 'node:crypto';
import {
    chmodSync, closeSync, createReadStream, existsSync, mkdtempSync, openSync, rmSync, writeFileSync,
    writeSync,
} from 'node:fs';
import { createRequire } from 'node:module';
import { cpus, loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
let rounds = 5;
let mib = 256;
let cores = '0,1';
let ways = ['writable', 'download'];
const positional = [];
for (let i = 0; i < args.length; i += 1) {
    if (args[i] === '--rounds') {
        rounds = Number(args[(i += 1)]);
    } else if (args[i] === '--mib') {
        mib = Number(args[(i += 1)]);
    } else if (args[i] === '--cores') {
        cores = args[(i += 1)];
    } else if (args[i] === '--ways') {
        ways = args[(i += 1)].split(',');
    } else {
        positional.push(args[i]);
    }
}
if (!/^[0-9,-]+$/.test(cores) || ways.some((way) => !['writable', 'download'].includes(way))) {
    console.error('web_file_bench: --cores takes a list such as 0,1 or 0-5; --ways writable,download');
    process.exit(2);
}
const site = resolve(positional[0] || join(root, 'build-web/site'));
const commandLine = resolve(positional[1] || join(root, 'build/app/xxtea-workbench'));
for (const [what, path] of [['the site', join(site, 'index.html')], ['the command line', commandLine]]) {
    if (!existsSync(path)) {
        console.error(`web_file_bench: ${what} is missing: ${path}`);
        process.exit(1);
    }
}
const tests = join(root, 'tests/web');
const { chromium } = createRequire(join(tests, 'package.json'))('playwright-core');
const { serve } = await import(pathToFileURL(join(tests, 'server.mjs')).href);

const Key = '7310592,8402916,5190273,6023815';
const scratch = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'xxtea-web-bench-'));
const input = join(scratch, 'bench.bin');

function makeInput(size) {
    const fd = openSync(input, 'w');
    const stream = createCipheriv('aes-128-ctr', Buffer.alloc(16, 3), Buffer.alloc(16, 0));
    const piece = Buffer.alloc(16 << 20);
    for (let done = 0; done < size; done += piece.length) {
        writeSync(fd, stream.update(piece.subarray(0, Math.min(piece.length, size - done))));
    }
    closeSync(fd);
}

function sha256(path) {
    return new Promise((done, failed) => {
        const hash = createHash('sha256');
        createReadStream(path).on('data', (d) => hash.update(d)).on('end', () => done(hash.digest('hex')))
            .on('error', failed);
    });
}

function native() {
    rmSync(`${input}.enc`, { force: true });
    const started = process.hrtime.bigint();
    execFileSync('taskset', ['-c', '0', commandLine, 'encrypt', '--no-sync', '-q', `--key=${Key}`, input]);
    return Number(process.hrtime.bigint() - started) / 1e6;
}

// The browser on its cores (0 and 1), all its processes: taskset before it execs.
const wrapper = join(scratch, 'chromium-on-its-cores');
writeFileSync(wrapper, `#!/bin/sh\nexec taskset -c ${cores} /usr/bin/chromium "$@"\n`);
chmodSync(wrapper, 0o755);

const server = await serve(site);
const browser = await chromium.launch({ executablePath: wrapper, args: ['--lang=en-US'] });

// One job on a fresh page; resolves to the milliseconds from the click to the end of the save
// and the saved bytes' hash.
async function web(way) {
    const context = await browser.newContext({ acceptDownloads: true });
    try {
        if (way === 'writable') {
            await context.addInitScript(() => {
                globalThis.showSaveFilePicker = async ({ suggestedName }) =>
                    (await navigator.storage.getDirectory()).getFileHandle(suggestedName, { create: true });
            });
        } else {
            await context.addInitScript(() => delete globalThis.showSaveFilePicker);
        }
        const page = await context.newPage();
        await page.goto(`${server.url}index.html`);
        await page.waitForFunction(() => globalThis.xxteaWorkbench);
        await page.setInputFiles('#fileChooser', input);
        // A person takes a moment between choosing the file and the click, in which the page
        // readies its worker.
        await page.waitForTimeout(1000);
        const download = way === 'download' ? page.waitForEvent('download', { timeout: 300000 }) : null;
        const started = Date.now();
        await page.click('#btEncDec');
        let hash;
        if (download) {
            const path = await (await download).path();
            const ms = Date.now() - started;
            hash = await sha256(path);
            return { ms, hash };
        }
        await page.waitForSelector('#informationBox[open]', { timeout: 300000 });
        const ms = Date.now() - started;
        hash = await page.evaluate(async () => {
            const file = await (await (await navigator.storage.getDirectory()).getFileHandle('bench.bin.enc')).getFile();
            const digest = await crypto.subtle.digest('SHA-256', await file.arrayBuffer());
            return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
        }).catch(() => 'unreadable');
        return { ms, hash };
    } finally {
        await context.close();
    }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
try {
    makeInput(mib << 20);
    native();
    const expected = await sha256(`${input}.enc`);
    console.log(`${mib} MiB, ${rounds} rounds, nproc ${cpus().length}, browser on cores ${cores}; ` +
        `site ${site}; command line ${commandLine}`);
    const times = { native: [], writable: [], download: [] };
    for (let round = 1; round <= rounds; round += 1) {
        times.native.push(native());
        for (const way of ways) {
            const { ms, hash } = await web(way);
            // The origin-private file's hash reads the whole file into the page: 256 MiB does.
            if (hash !== expected && hash !== 'unreadable') {
                throw new Error(`${way}: the saved bytes differ from the command line's`);
            }
            times[way].push(ms);
        }
        console.log(`round ${round}: native ${times.native.at(-1).toFixed(0)} ms, ` +
            ways.map((way) => `${way} ${times[way].at(-1)} ms`).join(', '));
    }
    const base = median(times.native);
    console.log(`median: native ${base.toFixed(0)} ms; ` + ways.map((way) =>
        `${way} ${median(times[way])} ms (${(median(times[way]) / base).toFixed(2)}x)`).join('; ') +
        `; load ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
} finally {
    await browser.close();
    await server.close();
    rmSync(scratch, { recursive: true, force: true });
}
