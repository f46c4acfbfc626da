# Sourced by the window tests. Copies the launcher (path in $kaynak) alone
# into a fresh game folder $oyun under $kok, and points the home folders — and
# those of the services the session bus starts for it (keyring, accessibility
# bus) — at a temporary place, so nothing is read from or left in the real ones.
# Needs `hata` from the caller.
oyun_klasoru_hazirla() {
  oyun=$kok/oyun
  mkdir -p "$oyun" "$kok/ev"
  cp "$kaynak" "$oyun/launcher"
  [[ $(ls -A "$oyun") == launcher ]] || hata "oyun klasöründe yalnız launcher olmalı"
  export HOME=$kok/ev XDG_CONFIG_HOME=$kok/ev/.config XDG_DATA_HOME=$kok/ev/.local/share XDG_CACHE_HOME=$kok/ev/.cache
  if [[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
    dbus-update-activation-environment HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
  fi
}

# A desktop handler for web addresses that appends each address it is asked
# to open to $kayit, standing in for the player's browser. Call after
# oyun_klasoru_hazirla.
adres_kaydedici_kur() {
  kayit=$kok/acilanlar.txt
  mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
  cat > "$kok/kaydet.sh" <<KAYDET
#!/bin/sh
printf '%s\n' "\$1" >> '$kayit'
KAYDET
  chmod 700 "$kok/kaydet.sh"
  cat > "$XDG_DATA_HOME/applications/norel-kaydedici.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Kaydedici
Exec=$kok/kaydet.sh %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;
NoDisplay=true
DESKTOP
  cat > "$XDG_CONFIG_HOME/mimeapps.list" <<MIME
[Default Applications]
x-scheme-handler/http=norel-kaydedici.desktop
x-scheme-handler/https=norel-kaydedici.desktop
MIME
}
