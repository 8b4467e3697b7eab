<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_CH" sourcelanguage="de_DE">
<context>
    <name>Test</name>
    <message>
        <source>Datei</source>
        <translation>Datei (CH)</translation>
    </message>
</context>
</TS>
