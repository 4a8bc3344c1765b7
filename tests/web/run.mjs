// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Runs the page's cases (cases.mjs) in one browser, with the site served by a server of the
// tests' own on 127.0.0.1 and opened straight from disk (file://): every case in both, each on
// a fresh page. Every page must make no request outside the site's folder and log no error.
// Exits 0 when all pass, 1 when one fails, 77 (skipped) where the browser or the tests'
// packages are not installed, saying why.
//
//   node tests/web/run.mjs chromium|firefox SITE_DIR COMMAND_LINE MATH_TABLE [CASE...]
//
// COMMAND_LINE is the native xxtea-workbench, whose `calc` gives each math case's text.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const Skip = 77;
const [browserName, siteArgument, commandLine, mathTable, ...only] = process.argv.slice(2);

function skip(reason) {
    console.log(`skipped: ${reason}`);
    process.exit(Skip);
}

const { launch, missing } = await import('./drivers.mjs');
const { Cases } = await import('./cases.mjs');
const { serve } = await import('./server.mjs');
const why = missing(browserName);
if (why) {
    skip(why);
}
const site = resolve(siteArgument);
if (!existsSync(resolve(site, 'index.html'))) {
    console.log(`${site}/index.html does not exist: build the site with scripts/web.sh`);
    process.exit(1);
}

// The command line's text for each case of the math table, as the window's error box or
// result field would show it.
function mathExpectations() {
    const cases = [];
    for (const line of readFileSync(mathTable, 'utf8').split('\n')) {
        if (line === '' || line.startsWith('#')) {
            continue;
        }
        const [x, y] = line.split('\t');
        let text;
        try {
            text = execFileSync(commandLine, ['calc', '--', x, y],
                { env: { ...process.env, LC_ALL: 'C' }, stdio: ['ignore', 'pipe', 'pipe'] }).toString().trimEnd();
        } catch (failed) {
            text = failed.stderr.toString().trimEnd().replace(/^xxtea-workbench: /, '');
        }
        cases.push({ x, y, text });
    }
    return cases;
}

// The rows' names as the command line's self-test lists them.
function vectorNames() {
    const lines = execFileSync(commandLine, ['self-test']).toString().trimEnd().split('\n');
    return lines.slice(0, -1).map((line) => line.replace(/\s+MATCH$/, ''));
}

const expect = { math: mathExpectations(), vectorNames: vectorNames() };
const server = await serve(site);
const origins = { served: server.url, 'from disk': `${pathToFileURL(site).href}/` };
const browser = await launch(browserName);
let failed = 0;
let passed = 0;
try {
    for (const [origin, base] of Object.entries(origins)) {
        for (const [name, run] of Object.entries(Cases)) {
            if (only.length > 0 && !only.some((word) => name.includes(word))) {
                continue;
            }
            const page = await browser.newPage();
            const started = Date.now();
            try {
                if (run.beforeLoad) {
                    await page.beforeLoad(run.beforeLoad);
                }
                await page.goto(`${base}index.html`);
                await page.evaluate(() => new Promise((done) => {
                    const ready = () => (globalThis.xxteaWorkbench ? done() : setTimeout(ready, 20));
                    ready();
                }));
                await run(page, expect);
                // A blob: URL is one the page made itself (the file panel's worker), of its origin.
                const own = (url) => url.startsWith(base) || url.startsWith(`blob:${base.startsWith('file:') ? 'null' : new URL(base).origin}/`);
                const outside = page.requests.filter((url) => !own(url));
                if (outside.length > 0) {
                    throw new Error(`requests outside the site's folder: ${outside.join(', ')}`);
                }
                const resources = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name));
                const elsewhere = resources.filter((url) => !own(url));
                if (elsewhere.length > 0) {
                    throw new Error(`resources from outside the site's folder: ${elsewhere.join(', ')}`);
                }
                if (page.errors.length > 0) {
                    throw new Error(`the page logged errors:\n  ${page.errors.join('\n  ')}`);
                }
                passed += 1;
                console.log(`ok ${browserName} ${origin}: ${name} (${Date.now() - started} ms)`);
            } catch (error) {
                failed += 1;
                console.log(`FAILED ${browserName} ${origin}: ${name}\n  ${String(error.stack || error).split('\n').slice(0, 12).join('\n  ')}`);
            } finally {
                await page.close();
            }
        }
    }
} finally {
    await browser.close();
    await server.close();
}
if (!server.requests.includes('/index.html')) {
    console.log('FAILED: the served site was never asked for');
    failed += 1;
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
