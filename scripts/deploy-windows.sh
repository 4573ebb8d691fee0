#!/usr/bin/env bash
# Lays out the Windows program folder exactly as it sits on a user's disk:
# the programs, the DLLs they load (followed through their import tables, so
# nothing unused is shipped), Qt's plugins and QML modules, qt.conf and
# runtime/rules/. The folder is rebuilt from scratch every time.
#
#   deploy-windows.sh --out DIR --qt QT_PREFIX [--dll-dir DIR]... [--qml-source DIR]... PROGRAM.exe...
#
# Optional, from the environment: KELN_ENGINE_DIR (sing-box.exe, xray.exe,
# wireguard.exe, wg.exe are copied from it when present) and
# KELN_RULE_SETS_DIR (its *.srs files go into runtime/rules/).
set -euo pipefail

out="" qt="" dll_dirs=() qml_sources=() programs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out="$2"; shift 2 ;;
    --qt) qt="$2"; shift 2 ;;
    --dll-dir) dll_dirs+=("$2"); shift 2 ;;
    --qml-source) qml_sources+=("$2"); shift 2 ;;
    *) programs+=("$1"); shift ;;
  esac
done
if [ -z "$out" ] || [ -z "$qt" ] || [ "${#programs[@]}" -eq 0 ]; then
  echo "usage: deploy-windows.sh --out DIR --qt QT_PREFIX [--dll-dir DIR]... [--qml-source DIR]... PROGRAM.exe..." >&2
  exit 2
fi
objdump=x86_64-w64-mingw32-objdump
dll_dirs=("$qt/bin" "${dll_dirs[@]}")

rm -rf "$out"
mkdir -p "$out/runtime/rules"

queue=()
# Built here, so shipped without symbols; Qt's DLLs stay as the SDK has them.
strip_list=()
for p in "${programs[@]}"; do
  cp "$p" "$out/"
  queue+=("$out/$(basename "$p")")
  strip_list+=("$out/$(basename "$p")")
done

# Plugins: TLS through Schannel for every Qt program; the window system,
# images and icons only with the desktop program.
gui=0
[ -f "$out/kelnvpn.exe" ] && gui=1
plugins=(tls/qschannelbackend.dll)
if [ "$gui" = 1 ]; then
  plugins+=(platforms/qwindows.dll imageformats/qsvg.dll imageformats/qico.dll iconengines/qsvgicon.dll)
fi
for p in "${plugins[@]}"; do
  mkdir -p "$out/$(dirname "$p")"
  cp "$qt/plugins/$p" "$out/$p"
  queue+=("$out/$p")
done

# QML modules that the screens import, found by Qt's own import scanner.
if [ "$gui" = 1 ] && [ "${#qml_sources[@]}" -gt 0 ]; then
  scanner=/usr/lib/qt6/libexec/qmlimportscanner
  scan_args=()
  for s in "${qml_sources[@]}"; do scan_args+=(-rootPath "$s"); done
  modules=$("$scanner" "${scan_args[@]}" -importPath "$qt/qml" \
    | python3 -c 'import json,sys
for m in json.load(sys.stdin):
    if m.get("type") == "module" and m.get("path"):
        print(m["path"])' | sort -u)
  while IFS= read -r m; do
    [ -n "$m" ] || continue
    rel="${m#"$qt/qml/"}"
    mkdir -p "$out/qml/$rel"
    # The module folder itself (qmldir, type info, QML files and its plugin),
    # not its sub-modules: those are listed separately when imported.
    find "$m" -maxdepth 1 -type f -exec cp {} "$out/qml/$rel/" \;
    while IFS= read -r dll; do queue+=("$dll"); done < <(find "$out/qml/$rel" -maxdepth 1 -name '*.dll')
  done <<< "$modules"
fi

# Every DLL some shipped file imports and that is not part of Windows.
declare -A seen=()
while [ "${#queue[@]}" -gt 0 ]; do
  file="${queue[0]}"; queue=("${queue[@]:1}")
  while IFS= read -r name; do
    key="${name,,}"
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    for d in "${dll_dirs[@]}"; do
      if [ -f "$d/$name" ]; then
        cp "$d/$name" "$out/$name"
        queue+=("$out/$name")
        [ "$d" != "$qt/bin" ] && strip_list+=("$out/$name")
        break
      fi
    done
  done < <("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

x86_64-w64-mingw32-strip --strip-unneeded "${strip_list[@]}"

printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nQmlImports = qml\r\n' > "$out/qt.conf"

if [ -n "${KELN_ENGINE_DIR:-}" ]; then
  for e in sing-box.exe xray.exe wireguard.exe wg.exe; do
    [ -f "$KELN_ENGINE_DIR/$e" ] && cp "$KELN_ENGINE_DIR/$e" "$out/"
  done
fi
if [ -n "${KELN_RULE_SETS_DIR:-}" ]; then
  find "$KELN_RULE_SETS_DIR" -maxdepth 1 -name '*.srs' -exec cp {} "$out/runtime/rules/" \;
fi
echo "program folder: $out ($(du -sh "$out" | cut -f1))"
