#!/usr/bin/env bash
# Fails on an include circle in src/: two modules that include each other (a module is a .h with its
# .cpp: A.cpp or A.h including B.h while B.cpp or B.h includes A.h), and any longer circle among the
# windows' modules of src/forms. Includes go by bare file name, so a header is found by its name
# wherever it lies. The circles of the list file (one "a <-> b" a line, paths below src/ without the
# extension) are known and tolerated until they are broken; a new one fails, and so does any circle
# among the windows, listed or not.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
src="${1:-$root/src}"
known="${2:-$root/tools/include-circles.known}"
cd "$src"
{
  find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||; s|^|F |'
  grep -rHE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' . |
    sed -E 's|^\./||; s|^([^:]+):[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*|I \1 \2|'
  [ -f "$known" ] && grep -vE '^[[:space:]]*(#|$)' "$known" | sed 's|^|K |'
} | awk -v known_name="$(basename "$known")" '
function stem(p) { sub(/\.(h|cpp)$/, "", p); return p }
function base(p) { sub(/.*\//, "", p); return p }
# The strongly connected components of the forms graph: a component of more than two modules
# holds a circle longer than a pair.
function walk(v,    i, w, comp, n) {
  index_[v] = low[v] = ++counter; stack[++depth] = v; onstack[v] = 1
  for (i = 1; i <= nout[v]; ++i) {
    w = out[v, i]
    if (!(w in forms)) continue
    if (!(w in index_)) { walk(w); if (low[w] < low[v]) low[v] = low[w] }
    else if (onstack[w] && index_[w] < low[v]) low[v] = index_[w]
  }
  if (low[v] != index_[v]) return
  comp = ""; n = 0
  do { w = stack[depth--]; onstack[w] = 0; comp = comp (n++ ? ", " : "") w } while (w != v)
  if (n > 2) longer[comp] = 1
}
$1 == "F" { m = stem($2); mods[m] = 1; if ($2 ~ /\.h$/) header[base($2)] = m; next }
$1 == "I" { inc[++ninc] = stem($2) SUBSEP base($3); next }
$1 == "K" { known[$2 " <-> " $4] = 1; next }
END {
  for (i = 1; i <= ninc; ++i) {
    split(inc[i], p, SUBSEP)
    if (!(p[2] in header)) continue
    a = p[1]; b = header[p[2]]
    if (a == b || ((a, b) in edge)) continue
    edge[a, b] = 1; out[a, ++nout[a]] = b
    if (a ~ /^forms\//) forms[a] = 1
    if (b ~ /^forms\//) forms[b] = 1
  }
  bad = 0
  for (k in edge) {
    split(k, p, SUBSEP)
    if (p[1] < p[2] && ((p[2], p[1]) in edge)) {
      c = p[1] " <-> " p[2]
      if ((c in known) && p[1] !~ /^forms\//) { seen[c] = 1; continue }
      print "include circle: " c > "/dev/stderr"; bad = 1
    }
  }
  for (v in forms) if (!(v in index_)) walk(v)
  for (c in longer) { print "include circle among: " c > "/dev/stderr"; bad = 1 }
  for (c in known) if (!(c in seen)) print "broken, can leave " known_name ": " c
  exit bad
}'
