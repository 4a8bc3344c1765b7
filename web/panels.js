// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The block and vector panel and the math panel, as the window's handlers run them: each
// reads its panel's texts, asks the core, and writes what the core answered into the fields
// or the error box. Every rule (the conversions, their errors and order, the verdict, which
// fields lock) is the core's.

const Encrypt = 1;
const Decrypt = 0;

// The element of the field the core named in a refusal, in the panel the call read.
export function fieldAtFault(answer, fields) {
    switch (answer.field) {
        case 'X':
            return fields.x;
        case 'Y':
            return fields.y;
        case 'BlockText':
            return fields.blockText;
        case 'KeyWord':
            return fields.keyWords ? fields.keyWords[answer.index - 1] : null;
        default:
            return null;
    }
}

// Shows a refusal in the error box; true when the answer was one.
export function refused(answer, fields, page) {
    if (answer.ok) {
        return false;
    }
    page.showError(answer.message, fieldAtFault(answer, fields));
    return true;
}

export function startBlockPanel(elements, core, page) {
    const e = elements;
    const keyWords = [e.edKey1, e.edKey2, e.edKey3, e.edKey4];
    const locks = core.vectorLocks();
    let expectedCiphertext = '';
    // The vector's key display is only ever written by the panel.
    e.edKey.readOnly = true;

    for (const [index, name] of core.vectorNames().entries()) {
        e.cbVectors.append(new Option(name, String(index)));
    }
    e.cbVectors.selectedIndex = 0;

    const chkVectorsClick = () => {
        const locked = e.chkVectors.checked;
        for (const name of locks.readOnly) {
            e[name].readOnly = locked;
        }
        for (const name of locks.disabled) {
            e[name].disabled = locked;
        }
    };
    // Setting the check box from code runs its handler, as a change by the user does.
    const setVectorTest = (checked) => {
        if (e.chkVectors.checked !== checked) {
            e.chkVectors.checked = checked;
            chkVectorsClick();
        }
    };
    const cbVectorsChange = () => {
        const p = e.cbVectors.selectedIndex;
        setVectorTest(false);
        expectedCiphertext = '';
        const row = core.vectorRow(p);
        if (!row) {
            return;
        }
        e.edKey.value = row.keyBytes;
        keyWords.forEach((field, i) => {
            field.value = row.keyWords[i];
        });
        e.memoPlainText.value = row.plainText;
        expectedCiphertext = row.expectedCiphertext;
        setVectorTest(true);
    };
    const transform = (memo, direction) =>
        core.block(memo.value, keyWords.map((field) => field.value), direction);
    const btEncBlockClick = () => {
        e.edVectorResult.value = '';
        const answer = transform(e.memoPlainText, Encrypt);
        if (refused(answer, { blockText: e.memoPlainText, keyWords }, page)) {
            return;
        }
        e.memoCiphertext.value = answer.text;
        page.announce('memoCiphertext', answer.text);
        if (e.chkVectors.checked) {
            e.edVectorResult.value = core.vectorVerdict(answer.text, expectedCiphertext);
            page.announce('edVectorResult', e.edVectorResult.value);
        }
    };
    const btDecBlockClick = () => {
        e.edVectorResult.value = '';
        const answer = transform(e.memoCiphertext, Decrypt);
        if (refused(answer, { blockText: e.memoCiphertext, keyWords }, page)) {
            return;
        }
        e.memoPlainText.value = answer.text;
    };

    e.cbVectors.addEventListener('change', cbVectorsChange);
    e.chkVectors.addEventListener('change', chkVectorsClick);
    e.btEncBlock.addEventListener('click', btEncBlockClick);
    e.btDecBlock.addEventListener('click', btDecBlockClick);
}

export function startMathPanel(elements, core, page) {
    const e = elements;
    e.edResult.classList.add('result-display');
    const btCalcClick = () => {
        const answer = core.calc(e.edDouble.value, e.ed64bitInt.value, page.decimalSeparator);
        if (refused(answer, { x: e.edDouble, y: e.ed64bitInt }, page)) {
            return;
        }
        e.edResult.value = answer.text;
        page.announce('edResult', answer.text);
    };
    e.btCalc.addEventListener('click', btCalcClick);
    // Enter in either number field calculates, as the button does.
    for (const field of [e.edDouble, e.ed64bitInt]) {
        field.addEventListener('keydown', (event) => {
            if (event.key === 'Enter' && !event.isComposing) {
                event.preventDefault();
                btCalcClick();
            }
        });
    }
}
