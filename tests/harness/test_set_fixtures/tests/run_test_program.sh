#!/bin/sh
# The project's runner of GoogleTest programs, as CTest starts it.
exec "$@"
