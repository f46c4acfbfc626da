#!/bin/bash
# The installed `norelvivoze` command, run as a real child process from an
# installed tree of its own, with a stand-in launcher that records how it was
# started:
#   komut_testi.sh NORELVIVOZE SURUM BIN_KLASORU PROGRAM_KLASORU
# NORELVIVOZE is the configured command, SURUM the installed version,
# BIN_KLASORU and PROGRAM_KLASORU the two folders relative to the prefix.
set -euo pipefail

betik=${1:?norelvivoze yolu gerekli}
surum=${2:?sürüm gerekli}
bin_klasoru=${3:?bin klasörü gerekli}
program_klasoru=${4:?program klasörü gerekli}

t=$(mktemp -d /tmp/norel-komut-XXXXXX)
trap 'rm -rf "$t"' EXIT
cd "$t"
hata() { echo "HATA: $*" >&2; exit 1; }

# ------------------------------------------------------------ installed tree
kok=$t/kok/usr
mkdir -p "$kok/$bin_klasoru" "$kok/$program_klasoru"
cp "$betik" "$kok/$bin_klasoru/norelvivoze"
kurulu=$kok/$program_klasoru
cat > "$kurulu/launcher" <<'SAHTE'
#!/bin/sh
# Records its own path, process id and the service address, one per line.
printf '%s\n%s\n%s\n' "$0" "$$" "${RAZER_IVA:-}" > "$NOREL_TEST_KAYIT"
SAHTE
printf '#!/bin/sh\nexit 0\n' > "$kurulu/norel-yardimci"
chmod 755 "$kurulu/launcher" "$kurulu/norel-yardimci"
# A link to the command elsewhere on PATH finds the same tree.
mkdir -p "$t/yol"
ln -s "$kok/$bin_klasoru/norelvivoze" "$t/yol/norelvivoze"
# Whatever changes in the installed tree from here on is newer than this mark.
find "$t/kok" -exec touch -h -d '-2 minutes' {} +
touch -d '-1 minute' "$t/baslangic"

kayit=$t/kayit
export NOREL_TEST_KAYIT=$kayit RAZER_IVA=http://127.0.0.1:9/
# Runs the command as a child (by the link on PATH) and checks that it became
# the player's launcher: same process, started from the game folder.
calistir() {  # beklenen oyun klasörü
  local oyun=$1
  rm -f "$kayit"
  PATH=$t/yol:$PATH norelvivoze &
  local pid=$!
  wait "$pid" || hata "norelvivoze çıkış durumu $?"
  [[ -s $kayit ]] || hata "başlatıcı çalışmadı"
  mapfile -t satirlar < "$kayit"
  [[ ${satirlar[0]} == "$oyun/launcher" ]] || hata "başlatıcı oyun klasöründen açılmadı: ${satirlar[0]}"
  [[ ${satirlar[1]} == "$pid" ]] || hata "başlatıcı komutun yerine geçmedi (exec): ${satirlar[1]} != $pid"
  [[ ${satirlar[2]} == "$RAZER_IVA" ]] || hata "ortam başlatıcıya geçmedi"
}
durum() { stat -c '%i %Y %s' "$@"; }
kurulu_gibi() { cmp -s "$kurulu/$1" "$2/$1"; }

# ------------------------------------------------------------ first start
export HOME="$t/ev dizini"
unset XDG_DATA_HOME
oyun=$HOME/.local/share/ZiverEvorovez/NorelVivoze
calistir "$oyun"
for k in "$HOME/.local" "$HOME/.local/share" "$HOME/.local/share/ZiverEvorovez" "$oyun"; do
  [[ $(stat -c %a "$k") == 700 ]] || hata "$k yalnız sahibine açık değil: $(stat -c %a "$k")"
done
for ad in launcher norel-yardimci; do
  [[ -f $oyun/$ad && ! -L $oyun/$ad && -x $oyun/$ad ]] || hata "$ad oyun klasörüne kopyalanmadı"
  kurulu_gibi "$ad" "$oyun" || hata "$ad kopyası kuruluyla aynı değil"
  [[ $(stat -c %i "$oyun/$ad") != $(stat -c %i "$kurulu/$ad") ]] || hata "$ad bir bağlantı"
done
[[ $(cat "$oyun/kurulum.surum") == "$surum" ]] || hata "kurulum.surum: $(cat "$oyun/kurulum.surum")"
[[ -z $(find "$oyun" -name '.*') ]] || hata "geçici dosya kaldı: $(find "$oyun" -name '.*')"
echo "ilk çalıştırma: $oyun"

# ------------------------------------------------------------ later starts reuse it
once=$(durum "$oyun/launcher" "$oyun/norel-yardimci" "$oyun/kurulum.surum")
sleep 1.1
calistir "$oyun"
[[ $(durum "$oyun/launcher" "$oyun/norel-yardimci" "$oyun/kurulum.surum") == "$once" ]] ||
  hata "ikinci çalıştırma dosyalara dokundu"
echo "ikinci çalıştırma klasörü olduğu gibi kullandı"

# ------------------------------------------------------------ which notes replace the copy
# The copy differs from the installed launcher (as after an update from the
# patch list) and is older or newer by its time; only the note decides.
son=${surum##*.}
taban=${surum%.*}
# "1.0.18" is newer than "1.0.8" although it sorts before it as text.
yeni_ama_metinde_once=$taban.1$son
vakalar=(
  "$surum|eski|kalir"
  "$surum|yeni|kalir"
  "$yeni_ama_metinde_once|eski|kalir"
  "0.9.99|yeni|degisir"
  "|yeni|degisir"
  "YOK|yeni|degisir"
)
((son > 0)) && vakalar+=("$taban.$((son - 1))|yeni|degisir")
for vaka in "${vakalar[@]}"; do
  IFS='|' read -r not zaman beklenen <<<"$vaka"
  printf '# yamadan gelen satır\n' >> "$oyun/launcher"
  if [[ $zaman == eski ]]; then touch -d '2001-01-01' "$oyun/launcher"; else touch -d '+1 hour' "$oyun/launcher"; fi
  if [[ $not == YOK ]]; then rm -f "$oyun/kurulum.surum"; else printf '%s\n' "$not" > "$oyun/kurulum.surum"; fi
  calistir "$oyun"
  if [[ $beklenen == kalir ]]; then
    ! kurulu_gibi launcher "$oyun" || hata "not '$not': oyuncunun kopyası değiştirildi"
    [[ $(cat "$oyun/kurulum.surum") == "$not" ]] || hata "not '$not' değişti"
  else
    kurulu_gibi launcher "$oyun" || hata "not '$not': kopya kurulu sürümle değiştirilmedi"
    [[ $(cat "$oyun/kurulum.surum") == "$surum" ]] || hata "not '$not' yenilenmedi"
  fi
  echo "not '$not', kopya zamanı $zaman: $beklenen"
done

# A copy that is missing (the player deleted it) comes back.
rm "$oyun/norel-yardimci"
calistir "$oyun"
kurulu_gibi norel-yardimci "$oyun" || hata "silinen kopya geri gelmedi"

# ------------------------------------------------------------ XDG_DATA_HOME
export XDG_DATA_HOME="$t/veri yeri"
calistir "$XDG_DATA_HOME/ZiverEvorovez/NorelVivoze"
[[ $(stat -c %a "$XDG_DATA_HOME") == 700 ]] || hata "XDG_DATA_HOME yalnız sahibine açık değil"
export XDG_DATA_HOME=goreli/yol
calistir "$oyun"
[[ ! -e goreli ]] || hata "göreli XDG_DATA_HOME kullanıldı"
unset XDG_DATA_HOME

# ------------------------------------------------------------ failures
# The game folder cannot be made: a message, no launcher.
export HOME=$t/bozuk
mkdir -p "$HOME/.local/share"
: > "$HOME/.local/share/ZiverEvorovez"
rm -f "$kayit"
if cikti=$("$kok/$bin_klasoru/norelvivoze" 2>&1); then hata "klasör yapılamadığı halde başarılı"; fi
[[ ! -e $kayit ]] || hata "klasör yapılamadığı halde başlatıcı açıldı"
grep -q "oyun klasörü oluşturulamadı" <<<"$cikti" || hata "beklenmeyen ileti: $cikti"

# A game folder (or the maker's folder above it) that another user owns or
# may write to, with a launcher planted in it: a message, and neither that
# launcher nor a copy runs from there.
for vaka in "oyun|baska" "oyun|yazilir" "ust|baska" "ust|yazilir" "oyun|baglanti"; do
  IFS='|' read -r hangi nasil <<<"$vaka"
  export HOME=$t/yabanci_${hangi}_${nasil}
  oyun=$HOME/.local/share/ZiverEvorovez/NorelVivoze
  mkdir -p "$oyun"
  chmod 700 "$HOME/.local/share/ZiverEvorovez" "$oyun"
  cp "$t/kok/usr/$program_klasoru/launcher" "$oyun/launcher"
  printf '%s\n' "$surum" > "$oyun/kurulum.surum"
  [[ $hangi == oyun ]] && k=$oyun || k=${oyun%/*}
  case $nasil in
    baska)
      chown 65534 "$k" 2>/dev/null || { echo "başka kullanıcı denenemedi (root değil): $vaka"; continue; } ;;
    yazilir) chmod 777 "$k" ;;
    baglanti) mv "$oyun" "$HOME/gercek" && ln -s "$HOME/gercek" "$oyun" ;;
  esac
  rm -f "$kayit"
  if cikti=$("$kok/$bin_klasoru/norelvivoze" 2>&1); then hata "$vaka: yabancı klasör kabul edildi"; fi
  [[ ! -e $kayit ]] || hata "$vaka: yabancı klasörden başlatıcı açıldı"
  grep -q "başka bir kullanıcıya ait ya da başkaları yazabiliyor" <<<"$cikti" || hata "beklenmeyen ileti: $cikti"
  echo "yabancı klasör reddedildi: $vaka"
done

# No installed launcher (a tree of its own): a message, nothing made.
export HOME=$t/eksik
cp -a "$t/kok" "$t/eksik_kok"
rm "$t/eksik_kok/usr/$program_klasoru/launcher"
if cikti=$("$t/eksik_kok/usr/$bin_klasoru/norelvivoze" 2>&1); then hata "kurulu başlatıcı yokken başarılı"; fi
grep -q "kurulu başlatıcı bulunamadı" <<<"$cikti" || hata "beklenmeyen ileti: $cikti"
[[ ! -e $HOME ]] || hata "kurulu başlatıcı yokken klasör oluşturuldu"

# Nothing was written into the installed tree.
degisen=$(find "$t/kok" -newer "$t/baslangic")
[[ -z $degisen ]] || hata "kurulu ağaçta değişen: $degisen"
echo "TAMAM"
