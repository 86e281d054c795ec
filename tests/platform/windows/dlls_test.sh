#!/usr/bin/env bash
# fourier.exe imports only DLLs that every Windows has: the C library (msvcrt) and the system's
# own, nothing of the compiler's (libstdc++, libgcc, winpthread) beside it.
# Usage: dlls_test.sh OBJDUMP FOURIER_EXE
set -uo pipefail
objdump="$1"
exe="$2"
windows_own='^(kernel32|user32|gdi32|shell32|advapi32|winmm|msvcrt|ucrtbase|api-ms-win-crt-.*)\.dll$'
dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]')
if [ -z "$dlls" ]; then
  echo "no DLLs listed for $exe"
  exit 1
fi
echo "$exe imports:" $dlls
foreign=$(echo "$dlls" | grep -Ev "$windows_own")
if [ -n "$foreign" ]; then
  echo "not Windows' own:" $foreign
  exit 1
fi
