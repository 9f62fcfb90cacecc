; Inno Setup demo
[Setup]
AppName=Demo
AppVersion=1.5
DefaultDirName={pf}\Demo

[Files]
Source: "demo.exe"; DestDir: "{app}"; Flags: ignoreversion

[Code]
function InitializeSetup(): Boolean;
begin
  Result := True;
end;
