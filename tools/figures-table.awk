# Prints the FIGURE lines of the benchmarks' output as one aligned table and
# exits with 1 when any figure missed its target. Other lines are ignored.
#   FIGURE|<name>|<value>|<unit>|<target>|<yes, no or ->
BEGIN { FS = "|"; rows = 0; missed = 0 }
$1 == "FIGURE" && NF == 6 {
    rows++
    name[rows] = $2
    value[rows] = $4 == "" ? $3 : $3 " " $4
    target[rows] = $5
    met[rows] = $6
    if ($6 != "yes" && $6 != "-")
        missed++
}
function widen(w, text) { return length(text) > w ? length(text) : w }
END {
    wn = length("Figure"); wv = length("Value"); wt = length("Target")
    for (r = 1; r <= rows; r++) {
        wn = widen(wn, name[r]); wv = widen(wv, value[r]); wt = widen(wt, target[r])
    }
    format = "%-" wn "s  %" wv "s  %-" wt "s  %s\n"
    printf format, "Figure", "Value", "Target", "Met"
    for (r = 1; r <= rows; r++)
        printf format, name[r], value[r], target[r], met[r]
    if (rows == 0) {
        print "no figures"
        exit 1
    }
    if (missed > 0) {
        printf "%d of %d figures missed their targets\n", missed, rows
        exit 1
    }
}
