#!/usr/bin/env bash
# The file search engine against grep and find on the same tree, in one run: warms the cache,
# then five alternating rounds; prints the median seconds of each command and the ratios.
# Usage: bench/scripts/find_vs_grep.sh TXBENCH [DIR] [COMMON_PHRASE] [ABSENT_PHRASE]
# TXBENCH should come from a Release build without sanitizers.
set -euo pipefail
txbench=${1:?txbench path}
dir=${2:-/usr/include}
common=${3:-uint32_t}
absent=${4:-zq7xw_nowhere_9k}
export LC_ALL=C

time_of() { # prints the wall seconds of the command
  local s e
  s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" 'BEGIN {print e - s}'
}
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

declare -A cmds=(
  [tx_case_common]="$txbench find $dir * --phrase $common --case"
  [grep_r_common]="grep -rlF $common $dir"
  [grep_R_common]="grep -RlF $common $dir"
  [tx_nocase_common]="$txbench find $dir * --phrase $common"
  [grep_ri_common]="grep -rliF $common $dir"
  [tx_case_absent]="$txbench find $dir * --phrase $absent --case"
  [grep_r_absent]="grep -rlF $absent $dir"
  [tx_nocase_absent]="$txbench find $dir * --phrase $absent"
  [grep_ri_absent]="grep -rliF $absent $dir"
  [tx_names]="$txbench find $dir *.h"
  [find_names]="find -L $dir -iname *.h ! -type d"
)
order=(tx_case_common grep_r_common grep_R_common tx_nocase_common grep_ri_common tx_case_absent
       grep_r_absent tx_nocase_absent grep_ri_absent tx_names find_names)
set -f # the masks must reach the programs unexpanded
for k in "${order[@]}"; do ${cmds[$k]} >/dev/null 2>&1 || true; done # warm the cache
declare -A runs
for round in 1 2 3 4 5; do
  for k in "${order[@]}"; do runs[$k]+="$(time_of ${cmds[$k]}) "; done
done
declare -A med
for k in "${order[@]}"; do
  med[$k]=$(tr ' ' '\n' <<<"${runs[$k]}" | grep . | median)
  printf '%-18s %8.3f s\n' "$k" "${med[$k]}"
done
ratio() { printf '%-40s %6.2f\n' "$1/$2" "$(awk -v a="${med[$1]}" -v b="${med[$2]}" 'BEGIN {print a / b}')"; }
ratio tx_case_common grep_r_common
ratio tx_case_common grep_R_common
ratio tx_nocase_common grep_ri_common
ratio tx_case_absent grep_r_absent
ratio tx_nocase_absent grep_ri_absent
ratio tx_names find_names
