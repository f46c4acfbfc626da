# Sourced by the tests written in shell. Needs `hata` and `bekleme_suresi`
# from the caller.

# bekle AÇIKLAMA KOMUT…: runs the command until it succeeds, at most
# $bekleme_suresi seconds. While $pid names the launcher, the launcher must
# stay alive meanwhile.
bekle() {
  local aciklama=$1
  shift
  local son=$((SECONDS + bekleme_suresi))
  until "$@"; do
    [[ -z ${pid:-} ]] || kill -0 "$pid" 2>/dev/null || hata "launcher sona erdi ($aciklama beklenirken)"
    ((SECONDS < son)) || hata "$bekleme_suresi saniyede olmadı: $aciklama"
    sleep 0.3
  done
}

# durdur PID…: ends the processes of this script that still run and collects them.
durdur() {
  local p
  for p in "$@"; do
    if [[ -n $p ]] && kill -0 "$p" 2>/dev/null; then kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; fi
  done
  return 0
}

# sonunda_temizle KLASOR DEGISKEN…: when the script exits, ends with `durdur`
# the processes whose ids the named variables hold by then, in that order,
# and removes KLASOR.
sonunda_temizle() {
  temizlenecek_klasor=$1
  shift
  durdurulacaklar=("$@")
  trap sonunda_temizle_calistir EXIT
}
# (Its own name, so a script that defines a `temizle` of its own keeps it.)
sonunda_temizle_calistir() {
  local ad
  for ad in "${durdurulacaklar[@]}"; do durdur "${!ad:-}"; done
  rm -rf "$temizlenecek_klasor"
}
