#!/bin/sh
# Builds the Debian package and the portable archive afresh into one folder.
#   paketle.sh CPACK YAPI_KLASORU PAKET_KLASORU
set -eu
rm -rf "$3"
cd "$2"
exec "$1" --config CPackConfig.cmake -B "$3"
