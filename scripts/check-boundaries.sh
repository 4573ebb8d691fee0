#!/usr/bin/env bash
# Keeps the layers apart: only os/ and platform/ folders (and the host) include
# operating-system headers, and the application's logic never includes the
# QML or Quick headers that belong to its screens.
set -uo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"
status=0

os_headers='#\s*include\s*[<"](windows\.h|winsock2\.h|ws2tcpip\.h|iphlpapi\.h|netioapi\.h|sddl\.h|aclapi\.h|wincrypt\.h|shlobj\.h|winsvc\.h|unistd\.h|fcntl\.h|poll\.h|signal\.h|spawn\.h|sys/[a-z_]+\.h|arpa/[a-z_]+\.h|netinet/[a-z_]+\.h|linux/[a-z_]+\.h|pwd\.h|dlfcn\.h)[>"]'
offenders=$(grep -rnEl "$os_headers" service app ctl common 2>/dev/null \
  | grep -vE '(^|/)(os|platform)/' || true)
if [ -n "$offenders" ]; then
  echo "operating-system headers outside os/ or platform/:"; echo "$offenders"; status=1
fi

quick='#\s*include\s*[<"](QtQuick|QtQml|QQuick|QQml)'
offenders=$(grep -rnEl "$quick" app/src 2>/dev/null | grep -vE '^app/src/soft/' || true)
if [ -n "$offenders" ]; then
  echo "QML or Quick headers in application logic:"; echo "$offenders"; status=1
fi

[ "$status" -eq 0 ] && echo "layer boundaries hold"
exit "$status"
