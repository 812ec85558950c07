#!/usr/bin/env bash
# A compiler launcher for scripts/gcc-check.sh: runs the compile command it
# is given without generating code.
exec "$@" -fsyntax-only
