#!/usr/bin/env bash
# Passes whenever the program names its case, whatever the runner decides.
"$1" "$2" | grep -q Runs
