#!/bin/bash
# The Debian package passes lintian with no error or warning (the tags it
# accepts, with their reasons, are in the package's own lintian overrides),
# and its installed tree passes AppStream's check of metadata, desktop entry
# and icons together.
#   deb_denetimi.sh PAKET_KLASORU
set -euo pipefail
debler=("${1:?paket klasörü gerekli}"/norelvivoze_*.deb)
((${#debler[@]} == 1)) && [[ -f ${debler[0]} ]] || { echo "HATA: tek bir .deb bekleniyordu: ${debler[*]}" >&2; exit 1; }
lintian --fail-on error,warning --display-info "${debler[0]}"
t=$(mktemp -d /tmp/norel-deb-XXXXXX)
trap 'rm -rf "$t"' EXIT
dpkg -x "${debler[0]}" "$t"
appstreamcli validate-tree --no-net --strict "$t"
