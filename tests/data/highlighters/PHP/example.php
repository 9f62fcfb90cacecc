<html><body>
<?php
// PHP demo
/* block comment
   over two lines */
$total = 0;
for ($i = 1; $i <= 10; $i++) {
    $total += $i * 1.5;
}
echo "Total: $total", 'single';
?>
</body></html>
