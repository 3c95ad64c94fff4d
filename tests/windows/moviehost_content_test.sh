# Sourced by moviehost_test.sh (MOVIEHOST_TEST_PART=content), with its run,
# fail, winpath and block: what a file asks for beyond one picture track and
# one sound track, held against what the platform did with it. The machine
# is given a sound device (a null ALSA device), so that the sound tracks a
# graph plays can be seen; each file's verdict, its codes and words of its
# reasons, and the known platform fault its checks meet.
mkdir -p "$work/sound-home"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$work/sound-home/.asoundrc"
cat >"$work/content.table" <<'TABLE'
check-two-sounds.mp4|partial:208|both of its 2 sound tracks play at once: the player hears them mixed|
check-two-sounds-matroska.mkv|partial:208|both of its 2 sound tracks play at once|
check-ima-adpcm.avi|partial:207|its sound (IMA ADPCM) reaches no sound renderer|
check-ms-adpcm.avi|plays||wine10-avi-mjpeg-ms-adpcm
check-edit-trimmed.mp4|partial:209|its edit list starts it 2.00 s into its frames|
check-late-video.mp4|partial:210|the picture runs 1.00 s ahead of its sound|
check-size-change.avi|does not play:831,211|from 320x240 to 640x480 (a later frame's own header)|
check-sound.mp4|plays||wine10-rectangle
TABLE
set --
while IFS='|' read -r file verdict words fault; do set -- "$@" "$(winpath "$media/$file")"; done <"$work/content.table"
# --timeout 10: the size change's player hangs and is stopped after 25 s;
# the others end within 4 s of Play, in well under their 25 s
status=0
HOME="$work/sound-home" "$wine_run" "$exe" check --timeout 10 --json -- "$@" >"$work/content.out" \
    2>"$work/content.err" || status=$?
[ "$status" = 1 ] || fail "content: exit status $status, expected 1"
# each file's line as text: verdict, codes, notes' codes, reasons; a file
# that the machine was too busy to judge is said here, and its row skipped
python3 - "$work/content.out" "$work" "$(dirname "$0")" <<'PY' || fail "content: the lines are not read"
import json, sys
sys.path.insert(0, sys.argv[3])
import busy_machine
for line in open(sys.argv[1], encoding="utf-8").read().splitlines():
    o = json.loads(line)
    if o.get("kind") != "file": continue
    if busy_machine.busy_not_judged(o):
        print(busy_machine.line("moviehost_content_test.sh", "content", o))
        open("%s/content.%s.busy" % (sys.argv[2], o["file"].split("\\")[-1]), "w").close()
    with open("%s/content.%s" % (sys.argv[2], o["file"].split("\\")[-1]), "w", encoding="utf-8") as out:
        out.write("%s\n%s\n%s\n%s\n" % (o["verdict"], " ".join(map(str, o["codes"])),
                                        " ".join(map(str, o["warning_codes"])), " ".join(o["reasons"])))
PY
content_row() {
    got="$work/content.$file"
    [ -f "$got" ] || { fail "content: $file was not checked"; return; }
    [ "$(sed -n 1p "$got")" = "${verdict%%:*}" ] || fail "content: $file is $(sed -n 1p "$got"), not ${verdict%%:*}: $(sed -n 4p "$got")"
    case "$verdict" in *:*) codes="${verdict#*:}" ;; *) codes="" ;; esac
    for c in $(echo "$codes" | tr ',' ' '); do
        case " $(sed -n 2p "$got") " in *" $c "*) ;; *) fail "content: $file has the codes '$(sed -n 2p "$got")', without $c" ;; esac
    done
    # a file that plays has no reason, and no note of sound not played or mixed
    [ -n "$codes" ] || [ -z "$(sed -n 2p "$got")" ] || fail "content: $file has the codes '$(sed -n 2p "$got")'"
    [ -z "$words" ] || sed -n 4p "$got" | grep -qF -- "$words" || fail "content: $file: reasons lack '$words': $(sed -n 4p "$got")"
}
# the known fault a row's checks meet shows in its line: the ignored
# rectangle makes every movie partial with the platform's 430; the MJPEG AVI
# with MS ADPCM sound has its video left over, and the partial render that
# RenderFile answered (0x00040242) makes it "not a movie" (201)
fault_shows() {
    got="$work/content.$file"
    case "$fault" in
        wine10-rectangle) sed -n 2p "$got" | grep -qw 430 ;;
        wine10-avi-mjpeg-ms-adpcm) [ "$(sed -n 1,2p "$got" | paste -sd '|')" = "does not play|201" ] &&
            sed -n 4p "$got" | grep -qF "(0x00040242)" ;;
        *) false ;;
    esac
}
# A row whose verdict is partial for the file's own reason holds under the
# ignored rectangle too (the platform's 430 beside it): it carries no mark.
while IFS='|' read -r file verdict words fault; do
    [ -e "$work/content.$file.busy" ] && continue
    marked "${fault:-none}" fault_shows content_row
done <"$work/content.table"
