-- ANSI SQL sample source
SELECT *
FROM planets
WHERE diameter < 10000 AND name <> 'Earth';