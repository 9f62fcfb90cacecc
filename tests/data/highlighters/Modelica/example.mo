// Modelica demo
/* block comment
   over two lines */
model Tank "a simple tank"
  parameter Real area = 1.5 "m2";
  Real level(start = 0.0);
equation
  der(level) = 0.2 / area;
end Tank;
