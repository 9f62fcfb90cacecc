begin
  SetBuffer(DeleteHTMLTags(GetBuffer));
end.
