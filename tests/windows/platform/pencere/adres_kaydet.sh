#!/bin/sh
# The "browser" and "mailer" of Wine's winebrowser in the window tests:
# appends the address it is given to the file NOREL_ADRES_KAYDI names.
printf '%s\n' "$1" >>"$NOREL_ADRES_KAYDI"
