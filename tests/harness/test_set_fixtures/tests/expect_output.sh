#!/bin/sh
# Runs a command that a test expects to fail.
shift 2
! "$@"
