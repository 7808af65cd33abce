# Sourced by the command-line benchmarks: runs each command of the
# associative array `cmd`, in the order of the array `order`, once per round
# for `rounds` rounds (interleaved, so that the machine's load falls on all
# alike), output to /dev/null, and leaves each one's median in microseconds
# in the associative array `med`.
interleaved_medians() {
  declare -gA med
  local -A times
  local r name start end
  for ((r = 0; r < rounds; r++)); do
    for name in "${order[@]}"; do
      start=$(date +%s%N)
      ${cmd[$name]} > /dev/null
      end=$(date +%s%N)
      times[$name]+="$(( (end - start) / 1000 )) "
    done
  done
  for name in "${order[@]}"; do
    med[$name]=$(tr ' ' '\n' <<< "${times[$name]}" | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  done
}
