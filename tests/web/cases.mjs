// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// What the page must do, each case run in both browsers, served and opened from disk. A case
// gets a fresh page at the site's index and the table of expectations the runner prepared.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// The state of the block panel's lockable controls.
function blockState() {
    const e = globalThis.xxteaWorkbench.elements;
    return {
        checked: e.chkVectors.checked,
        keysReadOnly: [e.edKey1, e.edKey2, e.edKey3, e.edKey4].map((f) => f.readOnly),
        plainReadOnly: e.memoPlainText.readOnly,
        cipherReadOnly: e.memoCiphertext.readOnly,
        decryptDisabled: e.btDecBlock.disabled,
    };
}

function locked(value) {
    return {
        checked: value,
        keysReadOnly: [value, value, value, value],
        plainReadOnly: value,
        cipherReadOnly: value,
        decryptDisabled: value,
    };
}

const setValues = (values) => {
    const e = globalThis.xxteaWorkbench.elements;
    for (const [name, value] of Object.entries(values)) {
        e[name].value = value;
    }
};

const values = (names) => {
    const e = globalThis.xxteaWorkbench.elements;
    return Object.fromEntries(names.map((name) => [name, e[name].value]));
};

// The open box's text, the focused element and its selection, once a box that closed has
// handed the focus on (its close event comes a moment after it closes).
const boxAndFocus = async () => {
    await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
    const open = document.querySelector('dialog[open]');
    const active = document.activeElement;
    return {
        box: open ? open.querySelector('p').textContent : null,
        focus: active ? active.id : null,
        selected: active && 'selectionStart' in active && active.value !== undefined
            ? active.selectionStart === 0 && active.selectionEnd === active.value.length
            : false,
    };
};

async function axe(page, when) {
    const result = await page.evaluate(async (source) => {
        if (!globalThis.axe) {
            (0, eval)(source);
        }
        // No preload: it would read the stylesheets again, which a page from disk may not.
        const found = await globalThis.axe.run(document, { resultTypes: ['violations'], preload: false });
        return found.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
    }, axeSource);
    assert.deepEqual(result, [], `axe-core finds violations ${when}`);
}

// The page as a browser without WebAssembly SIMD sees it.
function withoutSimd() {
    const validate = WebAssembly.validate;
    WebAssembly.validate = (bytes) => {
        const simdOpcodes = new Uint8Array(bytes).some((b, i, all) => b === 253 && all[i + 1] === 15);
        return simdOpcodes ? false : validate(bytes);
    };
}

async function vectorsMatch(page) {
    for (let p = 1; p <= 20; p += 1) {
        await page.select('#cbVectors', String(p));
        await page.click('#btEncBlock');
        const shown = await page.evaluate(values, ['edVectorResult', 'memoCiphertext']);
        const row = await page.evaluate((i) => globalThis.xxteaWorkbench.core.vectorRow(i), p);
        assert.equal(shown.edVectorResult, 'MATCH', `row ${p}`);
        assert.equal(shown.memoCiphertext, row.expectedCiphertext, `row ${p}`);
    }
}

export const Cases = {
    async 'all 20 vectors give MATCH through clicks, in the SIMD build, under the policy'(page, expect) {
        const options = await page.evaluate(() => [...document.querySelectorAll('#cbVectors option')].map((o) => o.text));
        assert.deepEqual(options, ['Not testing', ...expect.vectorNames]);
        const loaded = await page.evaluate(() => ({
            simd: globalThis.xxteaWorkbench.core.simd,
            scripts: [...document.scripts].map((s) => s.src.replace(/.*\//, '')),
            policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
        }));
        assert.deepEqual(loaded, {
            simd: true,
            scripts: ['workbench.js', 'xxtea-core-simd.js'],
            policy: "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self' blob:",
        });
        await vectorsMatch(page);
    },

    'the plain build where SIMD does not validate': Object.assign(async (page) => {
        const loaded = await page.evaluate(() => ({
            simd: globalThis.xxteaWorkbench.core.simd,
            scripts: [...document.scripts].map((s) => s.src.replace(/.*\//, '')),
        }));
        assert.deepEqual(loaded, { simd: false, scripts: ['workbench.js', 'xxtea-core.js'] });
        await vectorsMatch(page);
    }, { beforeLoad: withoutSimd }),

    async 'the block panel reports the block before the key, and changes no output'(page) {
        const tooLong = '0'.repeat(4098);
        const rows = [
            { plain: '0g', keys: ['x', '1', '1', '1'], box: "'$0g' is not a valid integer value.", field: 'memoPlainText' },
            { plain: tooLong, keys: ['x', '1', '1', '1'], box: 'Block is longer than 4096 hexadecimal digits.', field: 'memoPlainText' },
            { plain: '0000000000000000', keys: ['1', '2', 'g3', '4'], box: "'$g3' is not a valid integer value.", field: 'edKey3' },
            { plain: ' 0000000000000000\n', keys: ['1', '2', '3', '4 '], box: "'$4 ' is not a valid integer value.", field: 'edKey4' },
            { cipher: '00\n00', keys: ['x', '1', '1', '1'], box: "'$\\x0A0' is not a valid integer value.", field: 'memoCiphertext', decrypt: true },
            { cipher: '0000000000000000', keys: ['1', '', '1', '1'], box: "'$' is not a valid integer value.", field: 'edKey2', decrypt: true },
        ];
        for (const row of rows) {
            await page.evaluate(setValues, {
                memoPlainText: row.plain ?? 'AA', memoCiphertext: row.cipher ?? 'BB', edVectorResult: 'stale',
                edKey1: row.keys[0], edKey2: row.keys[1], edKey3: row.keys[2], edKey4: row.keys[3],
            });
            await page.click(row.decrypt ? '#btDecBlock' : '#btEncBlock');
            assert.equal((await page.evaluate(boxAndFocus)).box, row.box);
            await page.press('Escape');
            assert.deepEqual(await page.evaluate(boxAndFocus), { box: null, focus: row.field, selected: true });
            const after = await page.evaluate(values, ['edVectorResult', 'memoPlainText', 'memoCiphertext']);
            assert.equal(after.edVectorResult, '', 'the verdict is emptied first');
            assert.equal(row.decrypt ? after.memoPlainText : after.memoCiphertext, row.decrypt ? 'AA' : 'BB');
        }
    },

    async 'Vector Test locks and unlocks as the window does'(page) {
        // Each step: what is done, then the state and the verdict an encryption gives.
        const steps = [
            { act: null, state: locked(false) },
            { act: ['select', '#cbVectors', '3'], state: locked(true), verdict: 'MATCH' },
            { act: ['click', '#chkVectors'], state: locked(false), verdict: '' },
            { act: ['click', '#chkVectors'], state: locked(true), verdict: 'MATCH' },
            { act: ['select', '#cbVectors', '0'], state: locked(false), verdict: '' },
            { act: ['click', '#chkVectors'], state: locked(true), verdict: 'FAILURE' },
            { act: ['select', '#cbVectors', '5'], state: locked(true), verdict: 'MATCH' },
            { act: ['select', '#cbVectors', '0'], state: locked(false) },
        ];
        for (const [i, step] of steps.entries()) {
            if (step.act) {
                await page[step.act[0]](...step.act.slice(1));
            }
            assert.deepEqual(await page.evaluate(blockState), step.state, `step ${i}`);
            if (step.verdict !== undefined) {
                await page.click('#btEncBlock');
                assert.equal((await page.evaluate(values, ['edVectorResult'])).edVectorResult, step.verdict, `step ${i}`);
            }
        }
        // "Not testing" keeps the texts the last row loaded.
        const row5 = await page.evaluate(() => globalThis.xxteaWorkbench.core.vectorRow(5));
        const kept = await page.evaluate(values, ['memoPlainText', 'edKey', 'edKey1']);
        assert.deepEqual(kept, { memoPlainText: row5.plainText, edKey: row5.keyBytes, edKey1: row5.keyWords[0] });
    },

    async 'while a file job runs, the file and block panels wait and the math panel works'(page) {
        const state = () => {
            const { elements, form } = globalThis.xxteaWorkbench;
            const usable = (name) => !elements[name].matches(':disabled');
            const inPanel = (panel) => form.controls
                .filter((c) => c.panel === panel && c.tab >= 0).map((c) => c.name).filter(usable);
            return { file: inPanel('GroupBox2'), block: inPanel('GroupBox3'), math: inPanel('GroupBox1') };
        };
        await page.evaluate(() => globalThis.xxteaWorkbench.page.setFileJobRunning(true));
        assert.deepEqual(await page.evaluate(state), { file: [], block: [], math: ['edDouble', 'ed64bitInt', 'edResult', 'btCalc'] });
        await page.pressWith(['Alt'], 'n');
        await page.pressWith(['Alt'], 'c');
        assert.deepEqual(await page.evaluate(values, ['edResult', 'memoCiphertext']),
            { edResult: '-0.399455815905235', memoCiphertext: '' });
        await page.evaluate(() => globalThis.xxteaWorkbench.page.setFileJobRunning(false));
        const after = await page.evaluate(state);
        assert.deepEqual([after.file.length, after.block.length], [9, 12]);
    },

    async 'every case of the math table shows the command line\'s text'(page, expect) {
        const shown = await page.evaluate((cases) => {
            const e = globalThis.xxteaWorkbench.elements;
            const box = document.getElementById('errorBox');
            return cases.map(([x, y]) => {
                e.edDouble.value = x;
                e.ed64bitInt.value = y;
                e.edResult.value = 'previous';
                e.btCalc.click();
                if (!box.open) {
                    return e.edResult.value;
                }
                const text = document.getElementById('errorBox-text').textContent;
                document.getElementById('errorBox-ok').click();
                return e.edResult.value === 'previous' ? text : `${text} (and the result changed)`;
            });
        }, expect.math.map((c) => [c.x, c.y]));
        const wrong = expect.math.filter((c, i) => shown[i] !== c.text)
            .map((c) => `calc ${JSON.stringify(c.x)} ${JSON.stringify(c.y)}: page ${JSON.stringify(shown[expect.math.indexOf(c)])}, command line ${JSON.stringify(c.text)}`);
        assert.deepEqual(wrong, [], `${wrong.length} of ${expect.math.length} cases differ`);
        await page.evaluate(() => document.querySelector('dialog[open]')?.close());
    },

    async 'a wrong key word shows the window\'s text and selects its field'(page) {
        for (const [field, button, text, box] of [
            ['edKKey1', '#btEncDec', '12 ', "'$12 ' is not a valid integer value."],
            ['edKKey4', '#btEncDec', '123456789', "'$123456789' is not a valid integer value."],
            ['edKey2', '#btEncBlock', '-1', "'$-1' is not a valid integer value."],
        ]) {
            await page.evaluate(setValues, { [field]: text });
            await page.click(button);
            assert.equal((await page.evaluate(boxAndFocus)).box, box);
            assert.equal(await page.evaluate(() => document.querySelector('dialog[open]').getAttribute('role')), 'alertdialog');
            await page.press('Enter');
            assert.deepEqual(await page.evaluate(boxAndFocus), { box: null, focus: field, selected: true });
            await page.evaluate(setValues, { [field]: '1' });
        }
        // Enter in a number field calculates; the error goes back to the field at fault.
        await page.evaluate(setValues, { ed64bitInt: '0', edResult: 'kept' });
        await page.click('#ed64bitInt');
        await page.press('Enter');
        assert.equal((await page.evaluate(boxAndFocus)).box, 'Floating point division by zero.');
        await page.press('Enter');
        assert.equal((await page.evaluate(values, ['edResult'])).edResult, 'kept');
        assert.equal((await page.evaluate(boxAndFocus)).focus, 'ed64bitInt');
    },

    async 'axe-core finds no violation at the start and with each box open'(page) {
        // Each field is tied to the label the form gives it, as a buddy is in the window.
        const unlabelled = await page.evaluate(() => {
            const { form, elements } = globalThis.xxteaWorkbench;
            return form.controls.filter((c) => c.buddy)
                .filter((c) => ![...elements[c.buddy].labels].some((l) => l.id === c.name))
                .map((c) => `${c.buddy} without ${c.name}`);
        });
        assert.deepEqual(unlabelled, []);
        await axe(page, 'at the start');
        await page.evaluate(setValues, { ed64bitInt: '0' });
        await page.click('#btCalc');
        await axe(page, 'with the error box open');
        await page.press('Escape');
        await page.evaluate(() => {
            globalThis.xxteaWorkbench.page.showInformation('Success!', "Written to 'a.txt.enc', 12 bytes.");
        });
        await axe(page, 'with the information box open');
        await page.press('Escape');
        await page.evaluate(() => {
            globalThis.xxteaWorkbench.page.ask("'a.txt.enc' already exists. Replace it?");
        });
        await axe(page, 'with the question box open');
        await page.press('Escape');
        await page.select('#cbVectors', '2');
        await page.click('#btEncBlock');
        await axe(page, 'with a vector armed');
    },

    async 'the keyboard alone reaches every control in the window\'s order'(page, expect) {
        const form = await page.evaluate(() => globalThis.xxteaWorkbench.form);
        // The radio buttons are one group, which Tab enters at its checked button.
        const expected = form.tabOrder.filter((name) => name !== 'rbDec');
        await page.evaluate(() => document.activeElement?.blur());
        const reached = [];
        for (let i = 0; i < expected.length; i += 1) {
            await page.press('Tab');
            reached.push(await page.evaluate(() => document.activeElement.id));
        }
        assert.deepEqual(reached, expected);
        // Every labelled field carries its label's Alt+letter, every button its caption's (a
        // letter two controls share, on the first of them).
        const keys = await page.evaluate(() => Object.fromEntries(
            [...document.querySelectorAll('[accesskey]')].map((e) => [e.accessKey, e.id])));
        const letters = {};
        for (const control of form.controls.filter((c) => c.accessKey)) {
            const target = control.kind === 'Label' ? control.buddy : control.name;
            const letter = control.accessKey.toLowerCase();
            if (!letters[letter] || form.tabOrder.indexOf(target) < form.tabOrder.indexOf(letters[letter])) {
                letters[letter] = target;
            }
        }
        assert.deepEqual(keys, letters);
        // Alt+letter as in the window: to a field, its text selected; a shared one in turn.
        for (const [key, focus] of [['x', 'edDouble'], ['4', 'edKKey4'], ['4', 'edKey4'], ['4', 'edKKey4'], ['f', 'edFilename']]) {
            await page.pressWith(['Alt'], key);
            assert.equal(await page.evaluate(() => document.activeElement.id), focus, `Alt+${key}`);
        }
        await page.evaluate(setValues, { ed64bitInt: '0' });
        await page.pressWith(['Alt'], 'c');
        assert.equal((await page.evaluate(boxAndFocus)).box, 'Floating point division by zero.', 'Alt+C presses its button');
        await page.press('Escape');
        // A visible focus: the focused control draws an outline.
        const outline = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
        assert.notEqual(outline, 'none');
    },

    async 'the form is laid out as the window, stacked on a narrow page, and follows the text size'(page) {
        const misplaced = await page.evaluate(() => {
            const { form, elements } = globalThis.xxteaWorkbench;
            const wrong = [];
            const host = document.getElementById('form').getBoundingClientRect();
            for (const c of form.controls) {
                const element = elements[c.name];
                const box = (c.kind === 'RadioButton' || c.kind === 'CheckBox' ? element.parentElement : element).getBoundingClientRect();
                const origin = c.panel ? elements[c.panel].getBoundingClientRect() : host;
                const at = [Math.round(box.left - origin.left), Math.round(box.top - origin.top)];
                const size = c.width > 0 ? [Math.round(box.width), Math.round(box.height)] : [c.width, c.height];
                if (at[0] !== c.x || at[1] !== c.y || size[0] !== c.width || size[1] !== c.height) {
                    wrong.push(`${c.name} at ${at} size ${size}, not ${c.x},${c.y} ${c.width}x${c.height}`);
                }
            }
            return wrong;
        });
        assert.deepEqual(misplaced, []);
        await page.setViewport(400, 900);
        const stacked = await page.evaluate(() => {
            const order = ['GroupBox2', 'GroupBox3', 'GroupBox1'].map((id) => document.getElementById(id).getBoundingClientRect());
            return {
                inOrder: order[0].bottom <= order[1].top && order[1].bottom <= order[2].top,
                fits: document.documentElement.scrollWidth <= window.innerWidth,
            };
        });
        assert.deepEqual(stacked, { inOrder: true, fits: true });
        await page.setViewport(1280, 800);
        const sizes = await page.evaluate(() => {
            const size = () => parseFloat(getComputedStyle(document.getElementById('edDouble')).fontSize);
            const before = size();
            document.documentElement.style.fontSize = '200%';
            const after = size();
            document.documentElement.style.fontSize = '';
            return after / before;
        });
        assert.equal(sizes, 2);
    },

    async 'results are announced in live regions'(page) {
        await page.click('#btCalc');
        await page.select('#cbVectors', '1');
        await page.click('#btEncBlock');
        const regions = await page.evaluate(() => Object.fromEntries(
            [...document.querySelectorAll('[aria-live]')].map((r) => [r.id, r.textContent])));
        const row = await page.evaluate(() => globalThis.xxteaWorkbench.core.vectorRow(1));
        assert.deepEqual(regions, {
            'edResult-live': 'Result: -0.399455815905235',
            'memoCiphertext-live': `Ciphertext: ${row.expectedCiphertext}`,
            'edVectorResult-live': 'Vector test result: MATCH',
            'fileOutcome-live': '',
        });
    },
};
