[Setup]
AppName=My Program
; comment
[Files]
Source: "{app}\x.exe"; DestDir: "{app}"; Flags: ignoreversion
Name: {{x} {a{b}c}
