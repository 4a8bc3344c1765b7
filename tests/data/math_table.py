#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
"""Writes math_table.tsv: texts of x and y for the math panel, and what the panel shows.

Every expected result comes from exact rational arithmetic, not from the program's code:
the x text's exact value rounded to a 64-bit significand (15-bit exponent, subnormals, ties
to even) and then to double; x * x rounded to 64 bits, then to double; t / y rounded to 64
bits, then to double; the sine of that double from mpmath at thousands of bits, rounded to
64 bits and then to double; and the double's exact decimal expansion rounded at the 16th
significant digit (a 5 rounds away from zero).

Columns, tab-separated: x text, y text, "ok" or "error", the result text or the error's
message, and the result as a C hex float ("" for errors). Lines starting with # are comments.

Run: tests/data/math_table.py > tests/data/math_table.tsv (needs python3-mpmath).
"""

import math
import random
import re
import sys
from decimal import ROUND_HALF_UP, Context, Decimal
from fractions import Fraction

import mpmath

SEED = 20250522
EXTENDED = (64, -16382, 16383)  # precision, smallest and largest normal exponent
DOUBLE = (53, -1022, 1023)

INVALID = "Invalid floating point operation"
DIVISION_BY_ZERO = "Floating point division by zero"
OVERFLOW = "Floating point overflow"


class Overflow(Exception):
    pass


def floor_log2(a):
    """e with 2^e <= a < 2^(e+1), for a positive Fraction."""
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    elif Fraction(2) ** (e + 1) <= a:
        e += 1
    return e


def round_to(v, fmt):
    """v rounded to nearest, ties to even, in the binary format fmt; raises Overflow."""
    precision, emin, emax = fmt
    if v == 0:
        return v
    a = abs(v)
    unit = Fraction(2) ** (max(floor_log2(a), emin) - (precision - 1))
    scaled = a / unit
    n = scaled.numerator // scaled.denominator
    rest = scaled - n
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and n % 2 == 1):
        n += 1
    r = n * unit
    if r >= Fraction(2) ** (emax + 1):
        raise Overflow()
    return r if v > 0 else -r


def to_double(v):
    """The float equal to the Fraction v, which is a double value."""
    d = float(v)
    assert Fraction(d) == v
    return d


FLOAT_TEXT = re.compile(r" *([+-]?)([0-9]*)(?:\.([0-9]*))?(?:[eE]([+-]?[0-9]+))? *")
INT_TEXT = re.compile(r" *([+-]?)([0-9]+|\$[0-9A-Fa-f]+)")


def parse_x(text):
    """The exact value of the x text rounded to the extended format (a signed zero as a
    float), or the parse error's message."""
    error = "'%s' is not a valid floating point value" % text
    m = FLOAT_TEXT.fullmatch(text)
    if m is None or (m.group(2) == "" and not m.group(3)):
        return None, error
    sign, whole, fraction, exponent = m.group(1), m.group(2), m.group(3) or "", m.group(4)
    digits = (whole + fraction).lstrip("0")
    power = int(exponent or "0") - len(fraction)
    if digits == "":
        return (-0.0 if sign == "-" else 0.0), None
    # Far outside the range the value overflows or rounds to zero whatever its digits.
    magnitude = len(digits) + power
    if magnitude > 4940:
        return None, error
    if magnitude < -4960:
        return (-0.0 if sign == "-" else 0.0), None
    value = Fraction(int(digits)) * Fraction(10) ** power
    try:
        rounded = round_to(value, EXTENDED)
    except Overflow:
        return None, error
    if rounded == 0:
        return (-0.0 if sign == "-" else 0.0), None
    return (-rounded if sign == "-" else rounded), None


def parse_y(text):
    error = "'%s' is not a valid integer value" % text
    m = INT_TEXT.fullmatch(text)
    if m is None:
        return None, error
    digits = m.group(2)
    value = int(digits[1:], 16) if digits.startswith("$") else int(digits)
    if m.group(1) == "-":
        value = -value
    if not -(2**63) <= value < 2**63:
        return None, error
    return value, None


mpmath.mp.prec = 4000


def sine(q):
    """sin(q) for a double q, as a Fraction within 2^-3900 of the true value relative to
    it, and checked to round to 64 bits the same way at a second precision."""
    results = []
    for precision in (4000, 5000):
        with mpmath.workprec(precision):
            s = mpmath.sin(mpmath.mpf(q))
            man, exp = s.man_exp  # the magnitude's
            if s < 0:
                man = -man
            results.append(Fraction(man) * Fraction(2) ** exp if exp >= 0
                           else Fraction(man, 2 ** -exp))
    a, b = (round_to(r, EXTENDED) for r in results)
    assert a == b, "sine too close to a rounding boundary: %r" % q
    return results[1]


def format15(r):
    """The 15-digit text of the double r."""
    if r == 0:
        return "0"
    context = Context(prec=2000)
    a = abs(Decimal(r))  # exact
    exponent = a.adjusted() + 1  # a = 0.d1d2... * 10^exponent
    scaled = a.scaleb(15 - exponent, context)
    digits = int(scaled.quantize(Decimal(1), rounding=ROUND_HALF_UP, context=context))
    if digits == 10**15:
        digits = 10**14
        exponent += 1
    text = str(digits).rstrip("0")
    sign = "-" if r < 0 else ""
    n = len(text)
    if -3 <= exponent <= 15:
        if exponent > 0:
            if n <= exponent:
                return sign + text + "0" * (exponent - n)
            return sign + text[:exponent] + "." + text[exponent:]
        return sign + "0." + "0" * -exponent + text
    return sign + text[0] + ("." + text[1:] if n > 1 else "") + "E" + str(exponent - 1)


def c_hex(d):
    """A double as C's %a writes it."""
    if d == 0:
        return "-0x0p+0" if math.copysign(1, d) < 0 else "0x0p+0"
    text = d.hex()  # 0x1.8000000000000p+1 or 0x0.0000000000001p-1022
    mantissa, exponent = text.split("p")
    mantissa = mantissa.rstrip("0").rstrip(".")
    return mantissa + "p" + exponent


def calculate(x_text, y_text):
    """("ok", text, hex) or ("error", message, "") as the panel gives them."""
    x_extended, error = parse_x(x_text)
    if error:
        return "error", error, ""
    try:
        x = round_to(Fraction(x_extended), DOUBLE)
    except Overflow:
        return "error", OVERFLOW, ""
    y, error = parse_y(y_text)
    if error:
        return "error", error, ""
    try:
        t = round_to(round_to(x * x, EXTENDED), DOUBLE)
    except Overflow:
        return "error", OVERFLOW, ""
    if y == 0:
        return "error", (INVALID if t == 0 else DIVISION_BY_ZERO), ""
    q = round_to(round_to(t / y, EXTENDED), DOUBLE)
    if q == 0:
        # The square is +0 or positive, so the zero quotient takes y's sign; sin keeps it.
        r = -0.0 if y < 0 else 0.0
    else:
        r = to_double(round_to(round_to(sine(to_double(q)), EXTENDED), DOUBLE))
    return "ok", format15(r), c_hex(r)


def exact_decimal(d):
    """The exact decimal expansion of a double, which the parse takes back exactly."""
    return format(Decimal(d), "f") if abs(d) >= 1e-5 else "%se%d" % decimal_parts(d)


def decimal_parts(d):
    sign, digits, exponent = Decimal(d).as_tuple()
    return ("-" if sign else "") + "".join(map(str, digits)), exponent


def hand_picked():
    """(comment, x, y) cases chosen for what they show."""
    int64_min, int64_max = "-9223372036854775808", "9223372036854775807"
    largest_x = exact_decimal(float.fromhex("0x1.fffffffffffffp+511"))
    rows = [
        ("the panel's defaults", "743312921.2573", "-1344567890123456789"),
        ("0 over nonzero y", "0", "5"),
        ("", "0", "-5"),
        ("", "-0", "5"),
        ("", "0.000", "$7fffffffffffffff"),
        ("quotient 10^20, far beyond 2^63", "1e10", "1"),
        ("", "-1e10", "-1"),
        ("y at the ends of its range", "3e9", int64_min),
        ("", "3e9", int64_max),
        ("", "3e9", "-$8000000000000000"),
        ("", "1e154", int64_min),
        ("", "1e-100", int64_max),
        ("the largest x whose square is a double", largest_x, "1"),
        ("", largest_x, "-3"),
        ("", largest_x, int64_min),
        ("", "1.3407807929942596e154", "1"),
        ("square overflows", "1.35e154", "1"),
        ("", "-1.35e154", int64_min),
        ("", "1e200", "0"),
        ("", "1.7976931348623157e308", "-1"),
        ("x itself overflows the double", "1e309", "1"),
        ("", "-1.7976931348623159e308", "1"),
        ("", "1.18973149535723176502e4932", "1"),
        ("x overflows the extended format: a parse error", "1.2e4932", "1"),
        ("", "-1e5000", "1"),
        ("x rounds to zero in the parse", "1e-5000", "7"),
        ("", "3.6451995318824746025e-4951", "7"),
        ("division by zero and 0 / 0", "743312921.2573", "0"),
        ("", "-2", "-0"),
        ("", "0", "0"),
        ("", "-0", "$0"),
        ("", exact_decimal(float.fromhex("0x1.6a09e667f3bcdp-538")), "0"),
        ("x nonzero but its square rounds to zero: 0 / 0",
         exact_decimal(float.fromhex("0x1.6a09e667f3bccp-538")), "0"),
        ("", "1e-300", "0"),
        ("tiny quotients: subnormal or zero, never an error", "1e-160", "1"),
        ("", "1e-160", "3"),
        ("", "1e-160", "-3"),
        ("", "1e-160", int64_min),
        ("", "1e-300", "1"),
        ("", exact_decimal(float.fromhex("0x1.6a09e667f3bcdp-538")), "1"),
        ("", exact_decimal(float.fromhex("0x1p-520")), "3"),
        ("", exact_decimal(float.fromhex("0x1p-520")), "-3"),
        ("each rounding of the chain shows",
         exact_decimal(float.fromhex("0x1.b7dec5d96cf7fp+25")), "-849625933150"),
        ("", exact_decimal(float.fromhex("0x1.55661d24e2661p+50")), "4261676518540556502"),
        ("", exact_decimal(float.fromhex("0x1.56090b4510c6p+36")), "1"),
        ("", exact_decimal(float.fromhex("0x1.56090b4510c6p+36")), "305898015447417"),
        ("", exact_decimal(float.fromhex("0x1.419b0c0aaa40ep+29")), "-277637"),
        ("the x parse rounds to 64 bits, then to double", "0.1", "1"),
        ("", "1111111111.1111111111111111111111111111", "7"),
        ("", "18446744073709551617", "12345"),
        ("", "18446744073709551617.00000000000000000000000000000000000001", "12345"),
        ("blanks, signs and separators", "   2.5", "  42"),
        ("", "2.5   ", "+7"),
        ("", "  -2.5e1  ", "-$10"),
        ("", "+.5", "$FF"),
        ("", "5.", "1"),
        ("", "-.25", "-1"),
        ("", "1E+2", "00000000000000000000000000000042"),
        ("", "0.00000000000000000000015e22", "1"),
        ("the 15-digit text: fixed from 10^-4 on, scientific below",
         "0.01", "1"),
        ("", "0.001", "1"),
        ("", "0.1", "-1"),
        ("", "1", "1"),
        ("", "1", "-1"),
        ("", "2", "1"),
        ("", "1.5", "1"),
        ("x texts the parse rejects", "", "1"),
        ("", " ", "1"),
        ("", ".", "1"),
        ("", "1e", "1"),
        ("", "1,5", "1"),
        ("", "1.5.", "1"),
        ("", "- 1", "1"),
        ("", "inf", "1"),
        ("", "nan", "1"),
        ("", "0x1p3", "1"),
        ("", "1_000", "1"),
        ("", "$10", "1"),
        ("y texts the parse rejects", "1", ""),
        ("", "1", " "),
        ("", "1", "1 "),
        ("", "1", "1.0"),
        ("", "1", "1e3"),
        ("", "1", "0x10"),
        ("", "1", "--1"),
        ("", "1", int64_max[:-1] + "8"),
        ("", "1", int64_min[:-1] + "9"),
        ("", "1", "18446744073709551616"),
        ("", "1", "$8000000000000000"),
        ("", "1", "-$8000000000000001"),
        ("", "1", "$fg"),
        ("x's error comes first", "abc", "xyz"),
        ("", "1e309", "xyz"),
        ("the square overflows before y is looked at", "1e200", "xyz"),
    ]
    return rows


def random_x_text(rng):
    digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 22))).lstrip("0")
    digits = digits or "1"
    exponent = rng.randint(-175, 170)
    style = rng.random()
    sign = rng.choice(["", "", "", "-", "+"])
    if style < 0.4:
        return "%s%s.%se%d" % (sign, digits[0], digits[1:], exponent)
    if style < 0.7:
        # fixed notation, moderate magnitudes
        point = rng.randint(-6, 12)
        if point <= 0:
            return "%s0.%s%s" % (sign, "0" * -point, digits)
        if point >= len(digits):
            return sign + digits + "0" * (point - len(digits))
        return "%s%s.%s" % (sign, digits[:point], digits[point:])
    if style < 0.85:
        return "%s%sE%+d" % (sign, digits, exponent - len(digits))
    d = rng.uniform(-1, 1) * 10 ** rng.randint(-10, 20)
    return repr(d)


def random_y_text(rng):
    kind = rng.random()
    if kind < 0.3:
        y = rng.randint(1, 1000)
    elif kind < 0.6:
        y = rng.randint(1, 2**rng.randint(10, 62))
    elif kind < 0.8:
        y = rng.randint(2**62, 2**63 - 1)
    else:
        y = rng.randint(1, 10**rng.randint(1, 18))
    if rng.random() < 0.45:
        y = -y
    if rng.random() < 0.1:
        return ("-" if y < 0 else "") + "$" + format(abs(y), rng.choice(["x", "X"]))
    return str(y)


def structured(rng):
    rows = []
    # Quotients from 2^63 up to the largest double: their sines need an exact reduction.
    for _ in range(30):
        x = math.sqrt(2.0 ** rng.uniform(63, 1023.9))
        rows.append(("huge quotients", repr(x), random_y_text(rng) if rng.random() < 0.3 else
                     str(rng.randint(1, 9))))
    # Quotients close to multiples of pi, whose sines are tiny.
    for _ in range(20):
        k = rng.randint(1, 10**rng.randint(1, 15))
        y = rng.randint(1, 10**6)
        x = math.sqrt(k * math.pi * y)
        rows.append(("quotients near multiples of pi", repr(x), str(y)))
    # Near the edge of the square's overflow.
    edge = float.fromhex("0x1.fffffffffffffp+511")
    for i in range(8):
        x = edge * (1 + (i - 4) * 2.0 ** -50)
        rows.append(("near the square's overflow", repr(x), str(rng.randint(-100, 100) or 1)))
    # Squares and quotients across the subnormal range.
    for _ in range(20):
        x = 2.0 ** rng.uniform(-560, -500) * rng.uniform(1, 2)
        rows.append(("subnormal quotients", repr(x), random_y_text(rng)))
    return [(comment, x, y) for comment, x, y in rows]


def main():
    rng = random.Random(SEED)
    rows = hand_picked() + structured(rng)
    for _ in range(260):
        rows.append(("random texts", random_x_text(rng), random_y_text(rng)))
    out = sys.stdout
    out.write("# Generated by math_table.py (seed %d); do not edit by hand.\n" % SEED)
    out.write("# x\ty\tkind\texpected\tresult as hex\n")
    last = None
    for comment, x, y in rows:
        assert "\t" not in x + y and "\n" not in x + y
        if comment and comment != last:
            out.write("# %s\n" % comment)
            last = comment
        kind, text, hexadecimal = calculate(x, y)
        out.write("%s\t%s\t%s\t%s\t%s\n" % (x, y, kind, text, hexadecimal))


if __name__ == "__main__":
    main()
