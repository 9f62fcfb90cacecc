@echo off
rem Copy the files given on the command line
set TARGET=%~dp0backup
if not exist "%TARGET%" mkdir "%TARGET%"
:loop
if "%1"=="" goto done
copy %1 "%TARGET%" > nul
shift
goto loop
:done
echo Fertig.
