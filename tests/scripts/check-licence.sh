#!/usr/bin/env bash
# Usage: check-licence.sh LICENSE-FILE
# The licence file is the MIT licence word for word, as licence scanners know it, with a
# copyright line of its own; what it covers is said in the README, never inside it.
source "$(dirname "$0")/fail-loudly.sh"
licence=$1
mit_after_copyright='Permission is hereby granted, free of charge, to any person obtaining a copy
of this software and associated documentation files (the "Software"), to deal
in the Software without restriction, including without limitation the rights
to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the Software is
furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in all
copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
SOFTWARE.'
fail() {
  echo "FAIL: $licence $*" >&2
  exit 1
}
[[ "$(sed -n 1p "$licence")" == "MIT License" && -z "$(sed -n 2p "$licence")" ]] ||
  fail "does not begin with the title \"MIT License\" and an empty line"
grep -qE '^Copyright \(c\) [0-9]{4}(-[0-9]{4})? [^ ].*$' <(sed -n 3p "$licence") ||
  fail "has no copyright line as its third line"
[[ -z "$(sed -n 4p "$licence")" ]] || fail "has more than one line before the grant"
if ! diff <(echo "$mit_after_copyright") <(sed -n '5,$p' "$licence") >&2; then
  fail "differs from the MIT licence's text after its copyright line (< the licence's, > the file's)"
fi
echo "the MIT licence, with its own copyright line"
