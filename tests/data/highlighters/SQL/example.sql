-- SQL demo
/* block comment
   over two lines */
CREATE TABLE customer (
    id INTEGER PRIMARY KEY,
    name VARCHAR(30) NOT NULL,
    balance DECIMAL(10, 2) DEFAULT 0.0
);
SELECT name, SUM(balance) AS total
  FROM customer
 WHERE name LIKE 'A%' AND balance > 100
 GROUP BY name;
