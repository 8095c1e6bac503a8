# What a test run left behind, for scripts/test.sh (sourced).
#
# A run marks every process it starts with VANTRY_TEST_RUN in the environment (children inherit
# it); a marked process still alive at the end, or one whose command line names the run's own
# temporary folder, was left running. In the temporary folder, entries of the program's prefixes
# count when they were not there before the run. mktemp's default prefix does not: on a shared
# machine anything else (another test command among them) makes such entries meanwhile, and what
# this run starts makes its own in the run's folder, where every entry counts.

LEFTOVER_PATTERNS=('vantry-*' 'Vantry-*-updater-*')

# The entries of DIR that match the prefixes, one per line, sorted.
leftovers_list() { # dir
  (
    cd "$1" 2>/dev/null || exit 0
    shopt -s nullglob
    for pattern in "${LEFTOVER_PATTERNS[@]}"; do
      # shellcheck disable=SC2206 # the pattern is meant to expand here
      names=($pattern)
      ((${#names[@]})) && printf '%s\n' "${names[@]}"
    done
  ) | LC_ALL=C sort -u
}

# Pids of the processes marked with MARK or naming FOLDER in their command line, the shells doing
# the scan left out. The greps run without the mark, and the folder is matched through a pattern
# that does not contain it, so the scan never finds itself.
leftovers_processes() { # mark folder
  local mark=$1 folder=$2 self=$BASHPID pattern by_env by_cmd
  pattern="[${folder:0:1}]$(printf '%s' "${folder:1}" | sed 's/[]\\.*^$[]/\\&/g')"
  by_env=$(exec env -u VANTRY_TEST_RUN grep -lzxF -- "VANTRY_TEST_RUN=$mark" /proc/[0-9]*/environ 2>/dev/null)
  by_cmd=$(exec env -u VANTRY_TEST_RUN grep -lzE -- "$pattern" /proc/[0-9]*/cmdline 2>/dev/null)
  printf '%s\n' "$by_env" "$by_cmd" | sed -n 's|^/proc/\([0-9]*\)/.*|\1|p' | grep -vxF -e "$$" -e "$self" | LC_ALL=C sort -un
}

# Names what the run left in DIR and ends its processes, by pid. BEFORE is a file written by
# leftovers_list before the run; RUN is the run's own folder in DIR (removed on exit), where
# anything but its logs is left over. Prints one line per leftover and sets LEFTOVERS to their
# count; fails when there was any.
leftovers_check() { # before dir mark run
  local before=$1 dir=$2 mark=$3 run=$4 name pid
  LEFTOVERS=0
  while IFS= read -r name; do
    [ -n "$name" ] && [ "$dir/$name" != "$run" ] || continue
    echo "    left in $dir: $name"
    LEFTOVERS=$((LEFTOVERS + 1))
  done < <(LC_ALL=C comm -13 "$before" <(leftovers_list "$dir"))
  while IFS= read -r name; do
    echo "    left in $run: $name"
    LEFTOVERS=$((LEFTOVERS + 1))
  done < <(find "$run" -mindepth 1 -maxdepth 1 ! -name logs -printf '%P\n' 2>/dev/null | LC_ALL=C sort)
  for pid in $(leftovers_processes "$mark" "$run"); do
    [ -r "/proc/$pid/cmdline" ] || continue
    echo "    still running: $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" | cut -c1-160)"
    kill -KILL "$pid" 2>/dev/null
    LEFTOVERS=$((LEFTOVERS + 1))
  done
  [ "$LEFTOVERS" -eq 0 ]
}
