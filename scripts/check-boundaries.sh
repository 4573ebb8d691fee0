#!/usr/bin/env bash
# Keeps the layers apart. Only os/ and platform/ folders (and the host)
# include operating-system headers; the application's Qt-free libraries and
# its whole platform layer include no Qt header; only the screens include the
# QML or Quick headers; the libraries under app/src name their OS layer by its
# interface, never by a platform header; and each library's CMake file lists
# only its own folder's files.
set -uo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"
status=0

# The folders under app/src whose libraries build without Qt.
qt_free='deployment profiles documents catalogue service_client netcheck system_proxy'

report() {
  if [ -n "$2" ]; then
    echo "$1:"; echo "$2"; status=1
  fi
}

os_headers='#\s*include\s*[<"](windows\.h|winsock2\.h|ws2tcpip\.h|iphlpapi\.h|netioapi\.h|sddl\.h|aclapi\.h|wincrypt\.h|shlobj\.h|winsvc\.h|unistd\.h|fcntl\.h|poll\.h|signal\.h|spawn\.h|sys/[a-z_]+\.h|arpa/[a-z_]+\.h|netinet/[a-z_]+\.h|linux/[a-z_]+\.h|pwd\.h|dlfcn\.h)[>"]'
report "operating-system headers outside os/ or platform/" \
  "$(grep -rnEl "$os_headers" service app ctl common 2>/dev/null | grep -vE '(^|/)(os|platform)/' || true)"

qt_headers='#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]+/[A-Za-z]+)(\.h)?[>"]'
for folder in $qt_free; do
  [ -d "app/src/$folder" ] || { echo "missing Qt-free folder app/src/$folder"; status=1; continue; }
  report "Qt headers in the Qt-free app/src/$folder" "$(grep -rnE "$qt_headers" "app/src/$folder" || true)"
done
report "Qt headers in the application's platform layer" "$(grep -rnE "$qt_headers" app/platform || true)"

quick='#\s*include\s*[<"](QtQuick|QtQml|QQuick|QQml)'
report "QML or Quick headers in application logic" \
  "$(grep -rnEl "$quick" app/src 2>/dev/null | grep -vE '^app/src/soft/' || true)"

report "platform headers included by a library under app/src" \
  "$(grep -rnE '#\s*include\s*[<"]platform/' app/src || true)"

report "CMake files under app/src that list files outside their folder" \
  "$(grep -rnE '\.\./|\$\{CMAKE_SOURCE_DIR\}|\$\{PROJECT_SOURCE_DIR\}' --include=CMakeLists.txt app/src || true)"

[ "$status" -eq 0 ] && echo "layer boundaries hold"
exit "$status"
