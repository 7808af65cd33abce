#!/bin/sh
# Runs a fuzz target from a fresh scratch corpus, reading the seed corpus.
#   run_fuzz.sh <target> <scratch dir> <seed dir> [libFuzzer options...]
# New inputs and any crash input land in the scratch dir, never among the
# seeds.
set -eu
target=$1
work=$2
seeds=$3
shift 3
rm -rf "$work"
mkdir -p "$work/corpus"
exec "$target" -artifact_prefix="$work/" "$@" "$work/corpus" "$seeds"
